#include "registry/shareregistrymodel.h"

#include "common/asciitext.h"
#include "common/itemroles.h"
#include "registry/columncompare.h"
#include "registry/folderlisting.h"
#include "registry/registrytexts.h"
#include "registry/sharepassword.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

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

// In the settings file ';' parts the fields and a line break ends the entry, so a path holding
// either could not be read back whole.
bool storable(const QString &path)
{
    return std::none_of(path.cbegin(), path.cend(),
                        [](QChar c) { return c == u';' || isControl(c); });
}

// Returns a reference into the entry, which must not be used after the row is changed or removed.
const QString &columnText(const ShareEntry &e, int column)
{
    switch (column) {
    case ShareRegistryModel::NameColumn:
        return e.caption;
    case ShareRegistryModel::SizeColumn:
        return e.sizeText;
    case ShareRegistryModel::CommentColumn:
        return e.comment;
    case ShareRegistryModel::DirectoryColumn:
        return e.directory;
    default:
        // The password column shows the text as stored; nothing here unscrambles it.
        return e.password;
    }
}

QString folderCountText(qsizetype files)
{
    return QString::number(files) + QStringLiteral(" files");
}

// The root "/" becomes empty, which still compares equal when both sides of a comparison pass
// through here.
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
    // cleanPath() drops a trailing separator, so it is put back: "/srv/./a//" becomes "/srv/a/".
    // The root keeps its own and gets no second one.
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

ShareRegistryModel::ShareRegistryModel(QObject *parent) : RowListModel(parent) {}

int ShareRegistryModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant ShareRegistryModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const ShareEntry &e = m_rows.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return columnText(e, index.column());
    case Qt::TextAlignmentRole:
        if (index.column() == SizeColumn)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        return {};
    case ImageIndexRole:
        return index.column() == NameColumn ? QVariant(imageIndex(e)) : QVariant();
    case StateIndexRole:
        return index.column() == NameColumn ? QVariant(stateIndex(e)) : QVariant();
    default:
        return {};
    }
}

QVariant ShareRegistryModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
        section >= ColumnCount)
        return {};
    return RegistryTexts::column(section);
}

// The order of the checks decides which reason the caller gets: a path that is already present is
// reported as Duplicate even when the registry is full.
AddShareResult ShareRegistryModel::addEntry(const QString &path, const QString &comment,
                                            const QString &password, ShareKind kind)
{
    const bool folder = kind == ShareKind::Folder;
    const QString trimmed = folder ? cleanFolderPath(trimBlanks(path)) : trimBlanks(path);
    // An empty path is refused here too, as is a relative one, whose meaning would depend on the
    // working directory.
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
    // Expected in scrambled form, as the settings file holds it; setPassword() is the method that
    // takes plain text.
    e.password = trimBlanks(password);
    if (folder) {
        e.caption = trimmed;
        e.sizeText = folderCountText(countFolderFiles(trimmed));
    } else {
        // "/srv/a.txt" is kept as the directory "/srv/" and the caption "a.txt". A folder keeps
        // its whole path in the caption and no directory, so fullPath() can join the two for both
        // kinds.
        const qsizetype slash = trimmed.lastIndexOf(u'/');
        e.caption = trimmed.mid(slash + 1);
        e.directory = trimmed.left(slash + 1);
        QFile file(trimmed);
        // A file that cannot be opened is still shared, with size -1.
        e.sizeText =
            file.open(QIODevice::ReadOnly) ? QString::number(file.size()) : QStringLiteral("-1");
    }
    appendRows({e});
    noteChange();
    return AddShareResult::Added;
}

void ShareRegistryModel::removeRowList(const QList<int> &rows)
{
    if (RowListModel::removeRowList(rows) > 0)
        noteChange();
}

void ShareRegistryModel::clear()
{
    if (clearRows())
        noteChange();
}

void ShareRegistryModel::setComment(const QList<int> &rows, const QString &comment)
{
    const QString cleaned = cleanComment(comment);
    bool changed = false;
    for (int row : rows) {
        // Rows out of range are ignored, and rows that already hold the text are skipped, so
        // setting the same comment again reports no change.
        if (row < 0 || row >= m_rows.size() || m_rows[row].comment == cleaned)
            continue;
        m_rows[row].comment = cleaned;
        emitRowChanged(row);
        changed = true;
    }
    if (changed)
        noteChange();
}

void ShareRegistryModel::setPassword(const QList<int> &rows, const QString &plainPassword)
{
    const QString trimmed = trimBlanks(plainPassword);
    // A password of blanks alone counts as none and clears the stored one.
    const QString scrambled = trimmed.isEmpty() ? QString() : scramblePassword(trimmed);
    bool changed = false;
    for (int row : rows) {
        if (row < 0 || row >= m_rows.size() || m_rows[row].password == scrambled)
            continue;
        m_rows[row].password = scrambled;
        emitRowChanged(row);
        changed = true;
    }
    if (changed)
        noteChange();
}

void ShareRegistryModel::sortByColumn(int column)
{
    if (m_rows.isEmpty() || column < 0 || column >= ColumnCount)
        return;
    const bool descending = m_descending[column];
    sortRowsBy(
        [column](const ShareEntry &e) { return columnSortKey(column, columnText(e, column)); },
        [descending](const ColumnSortKey &a, const ColumnSortKey &b) {
            const int order = compareSortKeys(a, b);
            // Descending order tests for greater instead of negating the ascending test. Negated,
            // equal rows would each come before the other, which a sort comparison must not say.
            return descending ? order > 0 : order < 0;
        });
    // The direction turns after each sort and is remembered per column, so sorting by another
    // column in between does not reset it.
    m_descending[column] = !descending;
    // Row order is saved through the key numbers, so a sort counts as a change to the entries.
    noteChange();
}

// Returns the number of files on offer, counting a file entry as 1 without looking at the disk:
// two file entries and a folder of five files give 7.
qsizetype ShareRegistryModel::refreshFolderCounts()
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
            const QModelIndex cell = index(row, SizeColumn);
            // No noteChange() here, because the count is not part of what is saved.
            Q_EMIT dataChanged(cell, cell, {Qt::DisplayRole});
        }
    }
    return total;
}

QString ShareRegistryModel::fullPath(const ShareEntry &entry)
{
    return entry.directory + entry.caption;
}

int ShareRegistryModel::imageIndex(const ShareEntry &entry)
{
    return trimBlanks(entry.password).isEmpty() ? OpenPadlockImage : ClosedPadlockImage;
}

int ShareRegistryModel::stateIndex(const ShareEntry &entry)
{
    return entry.isFolder() ? FolderImage : FileImage;
}

QString ShareRegistryModel::cleanComment(const QString &comment)
{
    QString cleaned = comment;
    for (QChar &c : cleaned) {
        // Replaced, not removed, so that words stay apart: "a;b" becomes "a b". The ';' would
        // otherwise end the field in the settings file.
        if (c == u';' || isControl(c))
            c = u' ';
    }
    return trimBlanks(cleaned);
}

bool ShareRegistryModel::isSharedPath(const QString &path) const
{
    return !entriesOffering(path).isEmpty();
}

// The pointers lead into m_rows, so they hold only until the rows next change. One path can have
// several entries, such as its own and that of its folder, each with its own password.
QList<const ShareEntry *> ShareRegistryModel::entriesOffering(const QString &path) const
{
    QList<const ShareEntry *> found;
    if (!QDir::isAbsolutePath(path))
        return found;
    const qsizetype slash = path.lastIndexOf(u'/');
    // The folder part must equal a shared folder, not merely begin with it: "/srv/docs" offers
    // "/srv/docs/a.txt" but not "/srv/docs/sub/a.txt". A path ending in '/' leaves an empty name,
    // which no folder entry offers.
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

std::optional<ShareRegistryModel::SharedFile>
ShareRegistryModel::openShared(const QString &path) const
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

void ShareRegistryModel::noteChange()
{
    if (m_batchDepth > 0)
        m_changedInBatch = true;
    else
        Q_EMIT entriesChanged();
}

// Batches may be nested, since the model counts them. The batch keeps a reference, so the model
// must outlive it.
ShareRegistryModel::ChangeBatch::ChangeBatch(ShareRegistryModel &model) : m_model(model)
{
    ++m_model.m_batchDepth;
}

ShareRegistryModel::ChangeBatch::~ChangeBatch()
{
    if (--m_model.m_batchDepth == 0 && m_model.m_changedInBatch) {
        // Cleared before the signal: a directly connected slot that opens a batch of its own would
        // otherwise find the flag still set and emit again.
        m_model.m_changedInBatch = false;
        Q_EMIT m_model.entriesChanged();
    }
}

} // namespace corvina
