#pragma once

#include "downloads/downloadentry.h"

#include <QHash>
#include <QList>
#include <QMultiHash>
#include <QObject>

#include <functional>
#include <optional>

namespace corvina {

struct DownloadCounters
{
    int total = 0;
    int complete = 0;
    int waiting = 0;
    int failed = 0;
    int stopped = 0;
};

// What the download list can be sorted by: the entries' values, not the
// texts that show them.
enum class DownloadSortKey {
    Name,
    Size,     // bytes; unknown first
    Received, // bytes; none yet first
    Progress, // per cent
    State,    // the state's own text, as the list shows it in Korean
    Target,
    Owner,
    OwnerAddress,
    Source,
    Mode,
};
inline constexpr int DownloadSortKeyCount = int(DownloadSortKey::Mode) + 1;

// The sort rule: numbers as numbers, texts with the letters A to Z folded;
// negated when descending.
int compareDownloadEntries(const DownloadEntry &a, const DownloadEntry &b, DownloadSortKey key,
                           bool descending);

// The download queue: one entry per file, in queue order, as values. Every
// change is told by a signal that names the entry (and its place), so that
// a view can follow without looking at the whole list.
class DownloadList : public QObject
{
    Q_OBJECT
public:
    explicit DownloadList(QObject *parent = nullptr);

    int count() const { return int(m_entries.size()); }
    const DownloadEntry &entry(int row) const { return m_entries.at(row); }
    const QList<DownloadEntry> &entries() const { return m_entries; }
    // The row of the entry with that id, or nothing once it left the list.
    std::optional<int> rowOf(quint64 id) const;
    const DownloadEntry *entryWithId(quint64 id) const;
    QList<quint64> idsOf(const QList<int> &rows) const;
    QList<int> rowsOf(const QList<quint64> &ids) const;

    // The row of the entry for that file that waits or runs, or nothing:
    // an entry that ended never stands in the way of asking again.
    std::optional<int> findActive(const QString &ownerIp, const QString &folder,
                                  const QString &name) const;
    // The list kept from an earlier run takes the place of this one, ids
    // and order as they were; no id up to lastId is given again. Entries
    // that waited or were under way wait again; one that had begun writing
    // its file resumes (see DownloadEngine) while the file there is still
    // the very file it wrote. A complete entry whose file is missing,
    // shorter or changed since fails (LocalFileChanged). A protected entry that would run again
    // fails instead: its password was not kept. An entry whose local target
    // mayWrite refuses is never written: it fails (TargetRefused), or, when
    // it ended complete, stays so and refuses every start.
    void restore(const QList<DownloadEntry> &entries, quint64 lastId,
                 const std::function<bool(const QString &target)> &mayWrite = {});
    // The last id given, here or in the run the list was restored from.
    quint64 lastId() const { return m_lastId; }
    // Appends the entry with an id of its own (the next one of this list,
    // or the entry's own when it has one never given here); returns it.
    quint64 append(DownloadEntry entry);

    // The entry's state (and the size when given); receiving also starts
    // the count at 0.
    void setState(quint64 id, DownloadState state, DownloadFailure failure = DownloadFailure::None,
                  std::optional<qint64> size = {});
    void setReceived(quint64 id, qint64 received);
    // How far the entry's file is on the disk for sure.
    void setDurable(quint64 id, qint64 durable);
    // The file as the entry's transfer left it.
    void noteEnded(quint64 id, const std::optional<CompletedFile> &file);
    // A complete entry's file is still the file it completed.
    static bool isStillComplete(const DownloadEntry &entry);
    // The local target holds the part this entry wrote (the same file,
    // also on a disk moved since).
    static bool holdsItsOwnPart(const DownloadEntry &entry);
    // The next start of the entry fetches its file from the start; once
    // taken up, it is cleared.
    void askStartOver(quint64 id);
    void clearStartOver(quint64 id);
    // Another entry that completed the same local file, or nothing.
    std::optional<int> completedTwin(int row) const;
    // An entry that did not complete holds the part it wrote at this local
    // target: a new download there would best continue it.
    bool holdsPartAt(const QString &localTarget) const;
    void setRowState(int row, DownloadState state, DownloadFailure failure = DownloadFailure::None);

    // Marks that the transfer of this entry opened its local target, which
    // is the file with that identity.
    void noteTargetWritten(quint64 id, const FileIdentity &file);
    // The row of another entry that waits or runs and writes the same local
    // file, or nothing.
    std::optional<int> findTarget(const QString &localTarget) const;
    // Another entry that waits or runs fetches the same file or writes the
    // same local file as this row's.
    bool clashesWithActive(int row) const;

    // The list's own commands. Each takes the chosen rows (any order) and
    // returns the rows chosen afterwards.
    QList<int> moveUp(const QList<int> &chosen);
    QList<int> moveDown(const QList<int> &chosen);
    // Removes the chosen entries that are not connecting or transferring.
    QList<int> removeEntries(const QList<int> &chosen);
    void sortBy(DownloadSortKey key, bool descending);

    DownloadCounters counters() const;
    std::optional<int> firstWaiting() const;
    bool anyBusy() const;

Q_SIGNALS:
    // The entry with that id went in at that row (at the end).
    void entryAdded(quint64 id, int row);
    void entryChanged(quint64 id, int row);
    // Only its received count changed (as bytes flow).
    void receivedChanged(quint64 id, int row);
    void entryRemoved(quint64 id, int row);
    // The entries changed places (moved or sorted); none came or went.
    void orderChanged();
    // The whole list was replaced (restored).
    void listReset();
    // The local file an entry writes is known.
    void targetWrittenNoted(quint64 id);

private:
    void swapRows(int a, int b);
    void rowChanged(int row);
    // What the counts and the lookups hold of one entry, added (+1) or
    // taken away (-1): a list of many thousand entries answers each of them
    // without a walk over all of it.
    void account(const DownloadEntry &entry, int sign);
    void recount();
    // The rows moved: the row of an id is looked up anew.
    void rowsMoved();
    static QString fileKey(const QString &ownerIp, const QString &folder, const QString &name);

    QList<DownloadEntry> m_entries;
    quint64 m_lastId = 0;
    mutable QHash<quint64, int> m_rows;           // by id; empty when the rows moved
    QMultiHash<QString, quint64> m_activeFiles;   // waiting or busy, by owner and file
    QMultiHash<QString, quint64> m_activeTargets; // the same, by clean local target
    int m_stateCounts[int(DownloadState::Failed) + 1] = {};
    // No row before this one waits.
    mutable int m_waitingFrom = 0;
};

} // namespace corvina
