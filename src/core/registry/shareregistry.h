#pragma once

#include "registry/sharesnapshot.h"

#include "platform/confinedopen.h"

#include <QList>
#include <QObject>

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

// The fields of an entry, in the order the settings page shows them.
enum ShareEntryField {
    CaptionField,
    SizeTextField,
    CommentTextField,
    DirectoryTextField,
    PasswordTextField
};
inline constexpr int ShareEntryFieldCount = PasswordTextField + 1;

// The share registry: the local files and folders offered to other
// computers, in list order, as values. GUI thread only; workers get a
// snapshot. Every change is told by a signal that names its rows.
class ShareRegistry : public QObject
{
    Q_OBJECT
public:
    explicit ShareRegistry(QObject *parent = nullptr);

    int count() const { return int(m_rows.size()); }
    const QString &field(int row, int which) const;

    // password is
    // in scrambled form or empty. New rows go to the end.
    AddShareResult addEntry(const QString &path, const QString &comment, const QString &password,
                            ShareKind kind);
    // Removes the given rows (any order, duplicates and rows out of range
    // allowed).
    void removeRows(const QList<int> &rows);
    void clear();
    // ';' becomes a blank, as do line breaks and other control characters.
    void setComment(const QList<int> &rows, const QString &comment);
    // Takes the password as typed; an empty one removes it.
    void setPassword(const QList<int> &rows, const QString &plainPassword);
    // Sorts by the field (ShareEntryField), then flips that field's
    // direction.
    void sortByField(int field);
    // Counts the files of every folder entry again; returns the number of
    // shared files (a file entry counts one).
    qsizetype refreshFolderCounts();

    const ShareEntry &entry(int row) const { return m_rows.at(row); }
    const QList<ShareEntry> &entries() const { return m_rows; }
    static QString fullPath(const ShareEntry &entry);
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
        explicit ChangeBatch(ShareRegistry &registry);
        ~ChangeBatch();
        ChangeBatch(const ChangeBatch &) = delete;
        ChangeBatch &operator=(const ChangeBatch &) = delete;

    private:
        ShareRegistry &m_model;
    };

Q_SIGNALS:
    // The stored part of the registry changed: rows, order, comments or
    // passwords (folder counts are not stored).
    void entriesChanged();
    // What a view follows.
    void rowAdded(int row);
    void rowsRemoved(int first, int count);
    void rowChanged(int row);
    void rowsReset(); // emptied
    // Put in another order: the row now at i was at previousRows[i].
    void rowsSorted(const QList<int> &previousRows);

private:
    void noteChange();

    QList<ShareEntry> m_rows;
    std::array<bool, ShareEntryFieldCount> m_descending = {};
    int m_batchDepth = 0;
    bool m_changedInBatch = false;
};

// "공유 설정 (현재:7 files 3 items, 최대:100 items)"
QString shareStatusText(qsizetype files, qsizetype items);

// Number of files a shared folder offers.
qsizetype countFolderFiles(const QString &folder);

} // namespace corvina
