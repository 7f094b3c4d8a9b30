/*
 * Keeps the ordered queue of entries and, beside it, figures derived from it so that common
 * questions need no walk: a count per state, the active entries' files and local targets by id, a
 * map from id to row built on demand, and a row before which nothing waits. Ids name an entry for
 * good, while rows shift with every move, removal or sort. A state change takes the entry out of
 * the figures, alters it and puts it back; a change of order only drops what depends on rows.
 * Signals go out after the figures agree with the list again, so a receiver may query it at once.
 */
#include "downloads/downloadlist.h"

#include "downloads/downloadtexts.h"
#include "registry/columncompare.h"

#include <QDir>

#include <algorithm>
#include <numeric>

namespace corvina {

namespace {

// What an entry is sorted by: a number, or the text it compares.
ColumnSortKey sortKeyOf(const DownloadEntry &e, DownloadSortKey key)
{
    const auto text = [](const QString &t) { return columnSortKey(0, t); };
    switch (key) {
    case DownloadSortKey::Name:
        return text(e.fileName);
    case DownloadSortKey::Size:
        // An unknown size (-1) sorts as 0, level with an empty file.
        return {qMax<qint64>(e.size, 0), {}};
    case DownloadSortKey::Received:
        return {qMax<qint64>(e.received, 0), {}};
    case DownloadSortKey::Progress:
        // Left unclamped, unlike the sizes: a transfer that never started (-1) sorts before one at
        // 0 per cent.
        return {e.percent(), {}};
    case DownloadSortKey::State:
        return text(downloadStateSourceText(e.state, e.failure));
    case DownloadSortKey::Target:
        return text(e.localTarget);
    case DownloadSortKey::Owner:
        return text(e.ownerName);
    case DownloadSortKey::OwnerAddress:
        return text(e.ownerIp);
    case DownloadSortKey::Source:
        return text(e.sourceFolder);
    case DownloadSortKey::Mode:
        break;
    }
    return text(downloadModeText(e.overwrite));
}

// Number keys are built without bytes, so two keys with no bytes are compared by number and
// anything else as text.
int compareKeys(const ColumnSortKey &a, const ColumnSortKey &b)
{
    if (a.bytes.isEmpty() && b.bytes.isEmpty())
        return a.number < b.number ? -1 : a.number > b.number ? 1 : 0;
    return compareSortKeys(a, b);
}

} // namespace

int compareDownloadEntries(const DownloadEntry &a, const DownloadEntry &b, DownloadSortKey key,
                           bool descending)
{
    const int result = compareKeys(sortKeyOf(a, key), sortKeyOf(b, key));
    return descending ? -result : result;
}

DownloadList::DownloadList(QObject *parent) : QObject(parent) {}

// The line break keeps the parts apart: without it, folder "ab" with name "c" and folder "a" with
// name "bc" would give the same key.
QString DownloadList::fileKey(const QString &ownerIp, const QString &folder, const QString &name)
{
    return ownerIp + u'\n' + folder + u'\n' + name;
}

// Adds (+1) or takes out (-1) one entry's share of the figures. The keys come from the entry as it
// is now, so the -1 call must come before its state, owner, folder, name or target changes, and
// the +1 call after.
void DownloadList::account(const DownloadEntry &entry, int sign)
{
    m_stateCounts[int(entry.state)] += sign;
    if (!entry.isActive())
        return;
    const QString file = fileKey(entry.ownerIp, entry.sourceFolder, entry.fileName);
    // Cleaned so that two spellings of one path, such as "/d//a" and "/d/a", meet under the same
    // key.
    const QString target = QDir::cleanPath(entry.localTarget);
    if (sign > 0) {
        m_activeFiles.insert(file, entry.id);
        m_activeTargets.insert(target, entry.id);
    } else {
        m_activeFiles.remove(file, entry.id);
        m_activeTargets.remove(target, entry.id);
    }
}

// Rebuilds everything from the entries; needed where they were replaced without a call to
// account() for each.
void DownloadList::recount()
{
    m_activeFiles.clear();
    m_activeTargets.clear();
    std::fill(std::begin(m_stateCounts), std::end(m_stateCounts), 0);
    for (const DownloadEntry &e : std::as_const(m_entries))
        account(e, +1);
    rowsMoved();
}

// To be called after any change that shifts rows. The empty map makes the next rowOf() rebuild it,
// and 0 is always a valid start for the search in firstWaiting().
void DownloadList::rowsMoved()
{
    m_rows.clear();
    m_waitingFrom = 0;
}

std::optional<int> DownloadList::rowOf(quint64 id) const
{
    // An empty map beside a filled list means "not built yet", so a run of moves costs one rebuild
    // at the next lookup instead of one per move.
    if (m_rows.isEmpty() && !m_entries.isEmpty()) {
        m_rows.reserve(m_entries.size());
        for (int row = 0; row < m_entries.size(); ++row)
            m_rows.insert(m_entries[row].id, row);
    }
    const auto it = m_rows.constFind(id);
    // The row found is checked against the entry itself, so a wrong row is never returned.
    if (it == m_rows.cend() || *it >= m_entries.size() || m_entries[*it].id != id)
        return std::nullopt;
    return *it;
}

// The pointer leads into the list's own storage: use it before entries are added, removed or
// reordered, and don't keep it.
const DownloadEntry *DownloadList::entryWithId(quint64 id) const
{
    const std::optional<int> row = rowOf(id);
    return row ? &m_entries[*row] : nullptr;
}

QList<quint64> DownloadList::idsOf(const QList<int> &rows) const
{
    QList<quint64> ids;
    for (int row : rows) {
        if (row >= 0 && row < m_entries.size())
            ids.append(m_entries[row].id);
    }
    return ids;
}

// Unknown ids are left out, so the result can be shorter than the ids given and must not be
// matched to them by position.
QList<int> DownloadList::rowsOf(const QList<quint64> &ids) const
{
    QList<int> rows;
    for (quint64 id : ids) {
        if (const std::optional<int> row = rowOf(id))
            rows.append(*row);
    }
    return rows;
}

std::optional<int> DownloadList::findActive(const QString &ownerIp, const QString &folder,
                                            const QString &name) const
{
    // The first in the queue, as a walk from the top would find.
    std::optional<int> first;
    // The hash gives its values in no queue order, hence the search for the smallest row.
    for (quint64 id : m_activeFiles.values(fileKey(ownerIp, folder, name))) {
        const std::optional<int> row = rowOf(id);
        if (row && (!first || *row < *first))
            first = row;
    }
    return first;
}

void DownloadList::restore(const QList<DownloadEntry> &entries, quint64 lastId,
                           const std::function<bool(const QString &target)> &mayWrite)
{
    m_entries.clear();
    m_lastId = lastId;
    for (DownloadEntry e : entries) {
        // The highest id seen counts even if the given lastId is lower, so that append() cannot
        // hand out an id already in the list.
        m_lastId = qMax(m_lastId, e.id);
        // The target is judged first: a complete entry outside the allowed folders is marked
        // without its file being looked at. Without a mayWrite function every target passes.
        if (mayWrite && !mayWrite(e.localTarget)) {
            // It is never written: no start takes it up. What ended complete
            // stays so in the list.
            if (e.state == DownloadState::Complete) {
                e.targetRefused = true;
            } else {
                e.state = DownloadState::Failed;
                e.failure = DownloadFailure::TargetRefused;
            }
        } else if (e.state == DownloadState::Complete && !isStillComplete(e)) {
            e.state = DownloadState::Failed;
            e.failure = DownloadFailure::LocalFileChanged;
        } else if (e.isActive()) {
            // No transfer survives a restore, so entries saved as connecting or transferring go
            // back to waiting. Stopped and failed ones match no branch here and stay as they were.
            e.state = DownloadState::Waiting;
            if (e.lacksPassword()) {
                e.state = DownloadState::Failed;
                e.failure = DownloadFailure::PasswordForgotten;
            }
        }
        m_entries.append(e);
    }
    recount();
    Q_EMIT listReset();
}

quint64 DownloadList::append(DownloadEntry entry)
{
    // A given id is kept only if it is above every id so far. With m_lastId at 7, an entry with id
    // 5 or 0 gets 8, while one with id 12 keeps it and the next new one gets 13.
    if (entry.id == 0 || entry.id <= m_lastId || rowOf(entry.id))
        entry.id = m_lastId + 1;
    m_lastId = entry.id;
    m_entries.append(entry);
    account(entry, +1);
    // A map not built yet must stay empty: with this one row in it, rowOf() would take it for
    // complete and miss the other entries. m_waitingFrom needs no change, as the new row lies at
    // or after it.
    if (!m_rows.isEmpty())
        m_rows.insert(entry.id, int(m_entries.size()) - 1);
    Q_EMIT entryAdded(entry.id, int(m_entries.size()) - 1);
    return entry.id;
}

void DownloadList::rowChanged(int row)
{
    Q_EMIT entryChanged(m_entries[row].id, row);
}

void DownloadList::setState(quint64 id, DownloadState state, DownloadFailure failure,
                            std::optional<qint64> size)
{
    const std::optional<int> row = rowOf(id);
    if (!row)
        return;
    DownloadEntry &e = m_entries[*row];
    if (size)
        e.size = *size;
    // Leaves the -1 of a transfer that never started, so percent() shows 0 from here on.
    if (state == DownloadState::Transferring)
        e.received = 0;
    // Taken out under the old state. From Waiting to Failed, the waiting count drops by one and
    // the file and target are freed; the second call then counts the failure and, the entry being
    // inactive, registers neither.
    account(e, -1);
    e.state = state;
    e.failure = state == DownloadState::Failed ? failure : DownloadFailure::None;
    account(e, +1);
    // An entry that waits again may lie before the point where firstWaiting() starts, which would
    // then pass it over.
    if (state == DownloadState::Waiting)
        m_waitingFrom = qMin(m_waitingFrom, *row);
    rowChanged(*row);
}

bool DownloadList::isStillComplete(const DownloadEntry &entry)
{
    const std::optional<CompletedFile> now = completedFileAt(entry.localTarget);
    if (!now)
        return false;
    // A list of an earlier version kept no times: the size at least.
    return entry.endedFile ? *now == *entry.endedFile : now->size == entry.size;
}

bool DownloadList::holdsItsOwnPart(const DownloadEntry &entry)
{
    // This entry never opened a file there, so whatever lies at the target is not its part.
    if (!entry.writtenFile)
        return false;
    if (isRegularFileWithIdentity(entry.localTarget, *entry.writtenFile))
        return true;
    // On a disk moved since, the device differs: the same inode with the
    // size and time the last transfer left is the same part.
    return entry.endedFile && isWrittenFile(entry.localTarget, entry.writtenFile->inode) &&
           completedFileAt(entry.localTarget) == entry.endedFile;
}

// Walks the whole list because m_activeTargets holds waiting and busy entries only, never complete
// ones. The row must exist.
std::optional<int> DownloadList::completedTwin(int row) const
{
    const QString target = QDir::cleanPath(m_entries.at(row).localTarget);
    for (int other = 0; other < m_entries.size(); ++other) {
        if (other != row && m_entries[other].state == DownloadState::Complete &&
            QDir::cleanPath(m_entries[other].localTarget) == target)
            return other;
    }
    return std::nullopt;
}

bool DownloadList::holdsPartAt(const QString &localTarget) const
{
    const QString target = QDir::cleanPath(localTarget);
    return std::any_of(m_entries.begin(), m_entries.end(), [&](const DownloadEntry &e) {
        // The comparisons in memory come first, so the disk is asked only about entries with this
        // very target.
        return e.state != DownloadState::Complete && QDir::cleanPath(e.localTarget) == target &&
               holdsItsOwnPart(e);
    });
}

void DownloadList::askStartOver(quint64 id)
{
    if (const std::optional<int> row = rowOf(id))
        m_entries[*row].startOver = true;
}

void DownloadList::clearStartOver(quint64 id)
{
    if (const std::optional<int> row = rowOf(id))
        m_entries[*row].startOver = false;
}

void DownloadList::setDurable(quint64 id, qint64 durable)
{
    const std::optional<int> row = rowOf(id);
    if (!row)
        return;
    m_entries[*row].durable = durable;
    Q_EMIT receivedChanged(id, *row);
}

void DownloadList::noteEnded(quint64 id, const std::optional<CompletedFile> &file)
{
    if (const std::optional<int> row = rowOf(id))
        m_entries[*row].endedFile = file;
}

void DownloadList::setReceived(quint64 id, qint64 received)
{
    const std::optional<int> row = rowOf(id);
    if (!row)
        return;
    // Never below 0, since -1 is kept for a transfer that has not started.
    m_entries[*row].received = qMax<qint64>(0, received);
    Q_EMIT receivedChanged(id, *row);
}

// Like setState(), but by row, and it leaves size and received bytes alone. A row outside the list
// is ignored.
void DownloadList::setRowState(int row, DownloadState state, DownloadFailure failure)
{
    if (row < 0 || row >= m_entries.size())
        return;
    account(m_entries[row], -1);
    m_entries[row].state = state;
    m_entries[row].failure = state == DownloadState::Failed ? failure : DownloadFailure::None;
    account(m_entries[row], +1);
    if (state == DownloadState::Waiting)
        m_waitingFrom = qMin(m_waitingFrom, row);
    rowChanged(row);
}

void DownloadList::noteTargetWritten(quint64 id, const FileIdentity &file)
{
    if (const std::optional<int> row = rowOf(id)) {
        m_entries[*row].writtenFile = file;
        // The size and time of the last transfer no longer describe a file being written. Until
        // noteEnded() sets them again, holdsItsOwnPart() can go by the file's identity alone.
        m_entries[*row].endedFile.reset();
        Q_EMIT targetWrittenNoted(id);
    }
}

std::optional<int> DownloadList::findTarget(const QString &localTarget) const
{
    std::optional<int> first;
    for (quint64 id : m_activeTargets.values(QDir::cleanPath(localTarget))) {
        const std::optional<int> row = rowOf(id);
        if (row && (!first || *row < *first))
            first = row;
    }
    return first;
}

// Tells whether another active entry fetches the same file or writes the same local target. The
// entry's own row is skipped, so the answer holds whether or not it is active itself. The row must
// exist.
bool DownloadList::clashesWithActive(int row) const
{
    const DownloadEntry &entry = m_entries.at(row);
    const QString target = QDir::cleanPath(entry.localTarget);
    for (int other = 0; other < m_entries.size(); ++other) {
        const DownloadEntry &e = m_entries[other];
        if (other == row || !e.isActive())
            continue;
        if (e.sameFile(entry.ownerIp, entry.sourceFolder, entry.fileName) ||
            QDir::cleanPath(e.localTarget) == target)
            return true;
    }
    return false;
}

void DownloadList::swapRows(int a, int b)
{
    std::swap(m_entries[a], m_entries[b]);
    rowsMoved();
}

namespace {

// Flags by row drop duplicates and rows outside the list, and can move along with the entries.
QList<bool> choiceFlags(const QList<int> &chosen, qsizetype rows)
{
    QList<bool> flags(rows, false);
    for (int row : chosen) {
        if (row >= 0 && row < rows)
            flags[row] = true;
    }
    return flags;
}

QList<int> chosenRows(const QList<bool> &flags)
{
    QList<int> rows;
    for (int row = 0; row < flags.size(); ++row) {
        if (flags[row])
            rows.append(row);
    }
    return rows;
}

} // namespace

// From the top down: each chosen entry that is not being fetched changes
// places with the one above; the choice moves up with it. The first entry
// chosen ends the whole move.
QList<int> DownloadList::moveUp(const QList<int> &chosen)
{
    QList<bool> flags = choiceFlags(chosen, m_entries.size());
    bool moved = false;
    for (int row = 0; row < m_entries.size(); ++row) {
        if (!flags[row] || m_entries[row].isBusy())
            continue;
        if (row == 0 || m_entries.size() == 1)
            break;
        // The entry lands behind the loop, so it moves one place at most. With rows 1 and 2 of A B
        // C D chosen, B A C D and then B C A D result, and rows 0 and 1 are returned.
        swapRows(row - 1, row);
        moved = true;
        flags[row - 1] = true;
        flags[row] = false;
    }
    if (moved)
        Q_EMIT orderChanged();
    return chosenRows(flags);
}

// From the bottom up, whatever the entries' state; the last entry chosen
// ends the whole move.
QList<int> DownloadList::moveDown(const QList<int> &chosen)
{
    QList<bool> flags = choiceFlags(chosen, m_entries.size());
    bool moved = false;
    // Going upwards keeps a moved entry from being met again at its new row and carried on to the
    // end.
    for (int row = int(m_entries.size()) - 1; row >= 0; --row) {
        if (!flags[row])
            continue;
        if (row == m_entries.size() - 1 || m_entries.size() == 1)
            break;
        swapRows(row, row + 1);
        moved = true;
        flags[row + 1] = true;
        flags[row] = false;
    }
    if (moved)
        Q_EMIT orderChanged();
    return chosenRows(flags);
}

QList<int> DownloadList::removeEntries(const QList<int> &chosen)
{
    QList<int> removable;
    for (int row : chosen) {
        if (row >= 0 && row < m_entries.size() && !m_entries[row].isBusy())
            removable.append(row);
    }
    std::sort(removable.begin(), removable.end());
    // A row named twice would otherwise also remove the entry that slid into its place.
    removable.erase(std::unique(removable.begin(), removable.end()), removable.end());
    // From the bottom up, each told at the row it had.
    for (auto it = removable.crbegin(); it != removable.crend(); ++it) {
        const quint64 id = m_entries[*it].id;
        // Must come before the removal, while the entry can still be read. m_lastId stays, so
        // append() does not give the freed id to another entry.
        account(m_entries[*it], -1);
        m_entries.removeAt(*it);
        rowsMoved();
        Q_EMIT entryRemoved(id, *it);
    }
    // What stays chosen: the busy ones, at their new places.
    QList<int> kept;
    for (int row = 0; row < m_entries.size(); ++row) {
        if (m_entries[row].isBusy())
            kept.append(row);
    }
    return kept;
}

void DownloadList::sortBy(DownloadSortKey key, bool descending)
{
    QList<ColumnSortKey> keys;
    keys.reserve(m_entries.size());
    // Each key is made once here rather than at every comparison of the sort.
    for (const DownloadEntry &e : std::as_const(m_entries))
        keys.append(sortKeyOf(e, key));
    QList<int> order(m_entries.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        const int c = compareKeys(keys[a], keys[b]);
        // The comparison is turned round, not the result, so equal entries keep their order in
        // both directions: sizes 5, 9, 5 sorted descending give rows 1, 0, 2.
        return descending ? c > 0 : c < 0;
    });
    QList<DownloadEntry> sorted;
    sorted.reserve(m_entries.size());
    for (int row : std::as_const(order))
        sorted.append(m_entries[row]);
    m_entries = std::move(sorted);
    // The counts and the active files and targets go by state and id, which a sort leaves alone;
    // only the rows need renewing.
    rowsMoved();
    Q_EMIT orderChanged();
}

DownloadCounters DownloadList::counters() const
{
    DownloadCounters c;
    // Includes entries connecting or transferring, which have no counter here, so the total can
    // exceed the sum of the other four.
    c.total = int(m_entries.size());
    c.complete = m_stateCounts[int(DownloadState::Complete)];
    c.waiting = m_stateCounts[int(DownloadState::Waiting)];
    c.stopped = m_stateCounts[int(DownloadState::Stopped)];
    c.failed = m_stateCounts[int(DownloadState::Failed)];
    return c;
}

std::optional<int> DownloadList::firstWaiting() const
{
    if (m_stateCounts[int(DownloadState::Waiting)] == 0)
        return std::nullopt;
    // No entry before m_waitingFrom waits, so the search resumes there, and repeated calls don't
    // walk again over the finished entries at the top.
    for (int row = qMax(m_waitingFrom, 0); row < m_entries.size(); ++row) {
        if (m_entries[row].state == DownloadState::Waiting) {
            m_waitingFrom = row;
            return row;
        }
    }
    m_waitingFrom = int(m_entries.size());
    return std::nullopt;
}

bool DownloadList::anyBusy() const
{
    return m_stateCounts[int(DownloadState::Connecting)] +
               m_stateCounts[int(DownloadState::Transferring)] >
           0;
}

} // namespace corvina
