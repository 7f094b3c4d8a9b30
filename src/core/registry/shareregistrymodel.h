#pragma once

#include "registry/sharesnapshot.h"

#include "common/rowlistmodel.h"
#include "platform/confinedopen.h"

#include <QList>

#include <array>

namespace corvina {

// One registry row. A file entry: caption is the file's name, directory its
// folder ending in '/'. A folder entry: caption is the folder's path as
// entered, directory empty.
using ShareEntry = ShareEntrySnapshot;

inline constexpr int ShareRegistryLimit = 100;

// What the user is told when an entry finds the registry full.
QString shareRegistryFullMessage();

enum class AddShareResult {
    Added,
    Missing,    // no such file or folder, or the path is not absolute
    Duplicate,  // the same full path is registered already
    Unstorable, // a ';' or a control character: the settings line cannot hold it
    Full,       // ShareRegistryLimit entries are registered
};

// The share registry: the local files and folders offered to other
// computers, in list order. GUI thread only; workers get snapshot.
class ShareRegistryModel : public RowListModel<ShareEntry>
{
    Q_OBJECT
public:
    enum Column {
        NameColumn,
        SizeColumn,
        CommentColumn,
        DirectoryColumn,
        PasswordColumn,
        ColumnCount
    };
    // Image indexes (padlock) and state indexes (kind) of the share entry images.
    enum Image { OpenPadlockImage, ClosedPadlockImage, FileImage, FolderImage };

    explicit ShareRegistryModel(QObject *parent = nullptr);

    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

    // password is
    // in scrambled form or empty. New rows go to the end.
    AddShareResult addEntry(const QString &path, const QString &comment, const QString &password,
                            ShareKind kind);
    void removeRowList(const QList<int> &rows);
    void clear();
    // ';' becomes a blank, as do line breaks and other control characters.
    void setComment(const QList<int> &rows, const QString &comment);
    // Takes the password as typed; an empty one removes it.
    void setPassword(const QList<int> &rows, const QString &plainPassword);
    // Sorts by the column, then flips that column's direction.
    void sortByColumn(int column);
    // Counts the files of every folder entry again; returns the number of
    // shared files (a file entry counts one).
    qsizetype refreshFolderCounts();

    const ShareEntry &entry(int row) const { return m_rows.at(row); }
    const QList<ShareEntry> &entries() const { return m_rows; }
    static QString fullPath(const ShareEntry &entry);
    static int imageIndex(const ShareEntry &entry);
    static int stateIndex(const ShareEntry &entry);
    static QString cleanComment(const QString &comment);

    ShareSnapshot snapshot() const { return m_rows; }
    // Whether a local file is offered: the full path of a file entry while
    // that path is a regular file (not a link), or a file the folder listing
    // offers directly inside a folder entry's folder.
    bool isSharedPath(const QString &path) const;
    // The entries that offer it (a file entry, or a folder entry holding
    // it): their passwords protect it.
    QList<const ShareEntry *> entriesOffering(const QString &path) const;
    // The offered file at the path, opened for reading by one walk: from a
    // file entry's own path (no link in its last component), or from a
    // folder entry's folder (openInsideFolder). The file's identity, its
    // size and the descriptor all come from that walk, beside the entries
    // whose passwords protect it; nothing when no entry offers it now.
    struct SharedFile
    {
        OpenedFile file;
        QList<const ShareEntry *> entries;
    };
    std::optional<SharedFile> openShared(const QString &path) const;

    // Holds back entriesChanged until the outermost batch ends, so that one
    // user action is saved once.
    class ChangeBatch
    {
    public:
        explicit ChangeBatch(ShareRegistryModel &model);
        ~ChangeBatch();
        ChangeBatch(const ChangeBatch &) = delete;
        ChangeBatch &operator=(const ChangeBatch &) = delete;

    private:
        ShareRegistryModel &m_model;
    };

Q_SIGNALS:
    // The stored part of the registry changed: rows, order, comments or
    // passwords (folder counts are not stored).
    void entriesChanged();

private:
    void noteChange();

    std::array<bool, ColumnCount> m_descending = {};
    int m_batchDepth = 0;
    bool m_changedInBatch = false;
};

// "공유 설정 (현재:7 files 3 items, 최대:100 items)"
QString shareStatusText(qsizetype files, qsizetype items);

// Number of files a shared folder offers.
qsizetype countFolderFiles(const QString &folder);

} // namespace corvina
