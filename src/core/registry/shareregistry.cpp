#include "registry/shareregistry.h"

#include "common/asciitext.h"
#include "common/rowruns.h"
#include "registry/columncompare.h"
#include "registry/folderlisting.h"
#include "registry/registrytexts.h"
#include "registry/sharepassword.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <numeric>

namespace corvina {

QString shareRegistryFullMessage()
{
    return RegistryTexts::full(ShareRegistryLimit);
}

namespace {

#if defined(Q_OS_WIN) || defined(Q_OS_DARWIN)
constexpr Qt::CaseSensitivity FileNameCase = Qt::CaseInsensitive;
#else
constexpr Qt::CaseSensitivity FileNameCase = Qt::CaseSensitive;
#endif

bool isControl(QChar c)
{
    return c.unicode() < 0x20 || c.unicode() == 0x7F;
}

bool storable(const QString &path)
{
    return std::none_of(path.cbegin(), path.cend(),
                        [](QChar c) { return c == u';' || isControl(c); });
}

const QString &columnText(const ShareEntry &e, int field)
{
    switch (field) {
    case CaptionField:
        return e.caption;
    case SizeTextField:
        return e.sizeText;
    case CommentTextField:
        return e.comment;
    case DirectoryTextField:
        return e.directory;
    default:
        return e.password;
    }
}

QString folderCountText(qsizetype files)
{
    return QString::number(files) + QStringLiteral(" files");
}

QStringView withoutTrailingSeparator(QStringView path)
{
    return path.endsWith(u'/') ? path.chopped(1) : path;
}

// No ".", ".." or doubled separators, so that the folder part of every file
// the list offers compares equal when the file is requested back. A
// trailing separator stays as entered.
QString cleanFolderPath(const QString &path)
{
    if (path.isEmpty())
        return path;
    QString clean = QDir::cleanPath(path);
    if (path.endsWith(u'/') && !clean.endsWith(u'/'))
        clean += u'/';
    return clean;
}

} // namespace

qsizetype countFolderFiles(const QString &folder)
{
    return listFolderFiles(folder).size();
}

QString shareStatusText(qsizetype files, qsizetype items)
{
    return RegistryTexts::status(files, items, ShareRegistryLimit);
}

ShareRegistry::ShareRegistry(QObject *parent) : QObject(parent) {}

const QString &ShareRegistry::field(int row, int which) const
{
    return columnText(m_rows.at(row), which);
}

AddShareResult ShareRegistry::addEntry(const QString &path, const QString &comment,
                                       const QString &password, ShareKind kind)
{
    const bool folder = kind == ShareKind::Folder;
    const QString trimmed = folder ? cleanFolderPath(trimBlanks(path)) : trimBlanks(path);
    if (!QDir::isAbsolutePath(trimmed))
        return AddShareResult::Missing;
    if (!storable(trimmed))
        return AddShareResult::Unstorable;
    const QFileInfo info(trimmed);
    if (folder ? !info.isDir() : !info.isFile())
        return AddShareResult::Missing;
    for (const ShareEntry &e : std::as_const(m_rows)) {
        if (fullPath(e) == trimmed)
            return AddShareResult::Duplicate;
    }
    if (m_rows.size() >= ShareRegistryLimit)
        return AddShareResult::Full;

    ShareEntry e;
    e.kind = kind;
    e.comment = cleanComment(comment);
    e.password = trimBlanks(password);
    if (folder) {
        e.caption = trimmed;
        e.sizeText = folderCountText(countFolderFiles(trimmed));
    } else {
        const qsizetype slash = trimmed.lastIndexOf(u'/');
        e.caption = trimmed.mid(slash + 1);
        e.directory = trimmed.left(slash + 1);
        QFile file(trimmed);
        // A file that cannot be opened is still shared, with size -1.
        e.sizeText =
            file.open(QIODevice::ReadOnly) ? QString::number(file.size()) : QStringLiteral("-1");
    }
    m_rows.append(e);
    Q_EMIT rowAdded(int(m_rows.size()) - 1);
    noteChange();
    return AddShareResult::Added;
}

void ShareRegistry::removeRows(const QList<int> &rows)
{
    // Contiguous runs from the bottom up, one removal each.
    const QList<RowRun> runs = rowRunsFromBottom(rows, m_rows.size());
    for (const RowRun &run : runs) {
        m_rows.remove(run.first, run.count);
        Q_EMIT rowsRemoved(run.first, run.count);
    }
    if (!runs.isEmpty())
        noteChange();
}

void ShareRegistry::clear()
{
    if (m_rows.isEmpty())
        return;
    m_rows.clear();
    Q_EMIT rowsReset();
    noteChange();
}

void ShareRegistry::setComment(const QList<int> &rows, const QString &comment)
{
    const QString cleaned = cleanComment(comment);
    bool changed = false;
    for (int row : rows) {
        if (row < 0 || row >= m_rows.size() || m_rows[row].comment == cleaned)
            continue;
        m_rows[row].comment = cleaned;
        Q_EMIT rowChanged(row);
        changed = true;
    }
    if (changed)
        noteChange();
}

void ShareRegistry::setPassword(const QList<int> &rows, const QString &plainPassword)
{
    const QString trimmed = trimBlanks(plainPassword);
    const QString scrambled = trimmed.isEmpty() ? QString() : scramblePassword(trimmed);
    bool changed = false;
    for (int row : rows) {
        if (row < 0 || row >= m_rows.size() || m_rows[row].password == scrambled)
            continue;
        m_rows[row].password = scrambled;
        Q_EMIT rowChanged(row);
        changed = true;
    }
    if (changed)
        noteChange();
}

void ShareRegistry::sortByField(int field)
{
    if (m_rows.isEmpty() || field < 0 || field >= ShareEntryFieldCount)
        return;
    const bool descending = m_descending[field];
    QList<ColumnSortKey> keys;
    keys.reserve(m_rows.size());
    for (const ShareEntry &e : std::as_const(m_rows))
        keys.append(columnSortKey(field, columnText(e, field)));
    QList<int> order(m_rows.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        const int c = compareSortKeys(keys[a], keys[b]);
        return descending ? c > 0 : c < 0;
    });
    QList<ShareEntry> sorted;
    sorted.reserve(m_rows.size());
    for (int row : std::as_const(order))
        sorted.append(m_rows[row]);
    m_rows = std::move(sorted);
    m_descending[field] = !descending;
    Q_EMIT rowsSorted(order);
    noteChange();
}

qsizetype ShareRegistry::refreshFolderCounts()
{
    qsizetype total = 0;
    for (int row = 0; row < m_rows.size(); ++row) {
        ShareEntry &e = m_rows[row];
        if (!e.isFolder()) {
            ++total;
            continue;
        }
        const qsizetype files = countFolderFiles(e.caption);
        total += files;
        const QString text = folderCountText(files);
        if (text != e.sizeText) {
            e.sizeText = text;
            Q_EMIT rowChanged(row);
        }
    }
    return total;
}

QString ShareRegistry::fullPath(const ShareEntry &entry)
{
    return entry.directory + entry.caption;
}

QString ShareRegistry::cleanComment(const QString &comment)
{
    QString cleaned = comment;
    for (QChar &c : cleaned) {
        if (c == u';' || isControl(c))
            c = u' ';
    }
    return trimBlanks(cleaned);
}

bool ShareRegistry::isSharedPath(const QString &path) const
{
    return !entriesOffering(path).isEmpty();
}

QList<const ShareEntry *> ShareRegistry::entriesOffering(const QString &path) const
{
    QList<const ShareEntry *> found;
    if (!QDir::isAbsolutePath(path))
        return found;
    const qsizetype slash = path.lastIndexOf(u'/');
    const QStringView folderPart = withoutTrailingSeparator(QStringView(path).left(slash + 1));
    const QString name = path.mid(slash + 1);
    for (const ShareEntry &e : m_rows) {
        if (!e.isFolder()) {
            // A file entry offers the file at its own path only: a link put
            // there since could lead anywhere.
            if (path.compare(fullPath(e), FileNameCase) == 0 && isRegularFileItself(path))
                found.append(&e);
        } else if (folderPart.compare(withoutTrailingSeparator(e.caption), FileNameCase) == 0 &&
                   isOfferedFolderFile(e.caption, name)) {
            found.append(&e);
        }
    }
    return found;
}

std::optional<ShareRegistry::SharedFile> ShareRegistry::openShared(const QString &path) const
{
    if (!QDir::isAbsolutePath(path))
        return std::nullopt;
    const qsizetype slash = path.lastIndexOf(u'/');
    const QStringView folderPart = withoutTrailingSeparator(QStringView(path).left(slash + 1));
    const QByteArray name = QFile::encodeName(path.mid(slash + 1));
    std::optional<SharedFile> shared;
    for (const ShareEntry &e : m_rows) {
        const bool offers = e.isFolder() ? folderPart.compare(withoutTrailingSeparator(e.caption),
                                                              FileNameCase) == 0
                                         : path.compare(fullPath(e), FileNameCase) == 0;
        if (!offers)
            continue;
        std::optional<OpenedFile> opened = e.isFolder()
                                               ? openInsideFolder(openFolder(e.caption), name, true)
                                               : openRegularFileItself(path);
        if (!opened)
            continue;
        if (!shared)
            shared = SharedFile{std::move(*opened), {}};
        // Another entry that names the same path protects it only where it
        // reaches the same file.
        else if (opened->identity != shared->file.identity)
            continue;
        shared->entries.append(&e);
    }
    return shared;
}

void ShareRegistry::noteChange()
{
    if (m_batchDepth > 0)
        m_changedInBatch = true;
    else
        Q_EMIT entriesChanged();
}

ShareRegistry::ChangeBatch::ChangeBatch(ShareRegistry &registry) : m_model(registry)
{
    ++m_model.m_batchDepth;
}

ShareRegistry::ChangeBatch::~ChangeBatch()
{
    if (--m_model.m_batchDepth == 0 && m_model.m_changedInBatch) {
        m_model.m_changedInBatch = false;
        Q_EMIT m_model.entriesChanged();
    }
}

} // namespace corvina
