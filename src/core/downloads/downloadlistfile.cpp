/*
 * Turns the download queue into JSON and back, and puts that text on the disk so that a crash
 * leaves one whole list. Writing goes from entries through entryObject and toJson to write, which
 * fills a side file and renames it into place. Reading goes from read through fromJson to entryOf,
 * which checks an entry's fields before taking it, so a damaged entry is dropped and counted while
 * the rest survive. The reason text ties the steps together: fromJson leaves it empty on success,
 * and read takes anything else as an unreadable file. Files that cannot be taken are moved or
 * copied to a free name beside the original.
 */
#include "downloads/downloadlistfile.h"

#include "downloads/downloadtexts.h"
#include "platform/bootidentity.h"
#include "platform/confinedopen.h"
#include "platform/downloadtarget.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

#include "bytecount.h"

#include <limits>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace corvina {

namespace {

constexpr char FormatName[] = "corvina-download-list";
// A list holds at most what a user could queue: far more is not our file.
constexpr qint64 MaxFileBytes = 256 * 1024 * 1024;

QString key(const char *name)
{
    return QLatin1StringView(name);
}

// The inverse of downloadStateToken, found by trying each state in turn. A state added to the enum
// must be added here too, or entries saved in it are refused on the next start.
std::optional<DownloadState> stateOfToken(const QString &token)
{
    for (DownloadState s :
         {DownloadState::Waiting, DownloadState::Connecting, DownloadState::Transferring,
          DownloadState::Complete, DownloadState::Stopped, DownloadState::Failed}) {
        if (downloadStateToken(s) == token)
            return s;
    }
    return std::nullopt;
}

std::optional<DownloadFailure> failureOfToken(const QString &token)
{
    // Tries the values from 0 up to LastDownloadFailure, so a failure numbered beyond that
    // constant would be written but not recognised when read.
    for (int f = 0; f <= int(LastDownloadFailure); ++f) {
        if (downloadFailureToken(DownloadFailure(f)) == token)
            return DownloadFailure(f);
    }
    return std::nullopt;
}

// A whole number within [minimum, maximum] as the file holds it, or
// nothing. Numbers are written as exact integers; one with a fraction, or
// beyond what every JSON reader holds exactly, is not taken.
std::optional<qint64> wholeNumber(const QJsonValue &value, qint64 minimum,
                                  qint64 maximum = MaxByteCount)
{
    // A missing key gives an undefined value, which is no double either, so absent fields end here
    // as well.
    if (!value.isDouble())
        return std::nullopt;
    constexpr qint64 NoNumber = std::numeric_limits<qint64>::min();
    // toInteger hands back the default when the value is no exact integer, as with 1.5. The
    // smallest qint64 serves as that mark, and is itself refused even if a caller's minimum would
    // let it through.
    const qint64 whole = value.toInteger(NoNumber);
    if (whole == NoNumber || whole < minimum || whole > maximum)
        return std::nullopt;
    return whole;
}

// A device or inode number: text of an unsigned 64-bit number, or (as an
// earlier version wrote it) a number.
std::optional<quint64> identityNumber(const QJsonValue &value)
{
    if (value.isString()) {
        bool ok = false;
        // Text that is empty, not decimal or beyond 64 bits clears ok, so it counts as no identity
        // rather than as 0.
        const quint64 n = value.toString().toULongLong(&ok, 10);
        return ok ? std::optional(n) : std::nullopt;
    }
    const std::optional<qint64> n = wholeNumber(value, 0);
    return n ? std::optional(quint64(*n)) : std::nullopt;
}

QJsonObject entryObject(const DownloadEntry &e)
{
    QJsonObject o;
    o.insert(key("id"), qint64(e.id));
    o.insert(key("owner"), e.ownerName);
    o.insert(key("ownerAddress"), e.ownerIp);
    o.insert(key("folder"), e.sourceFolder);
    o.insert(key("name"), e.fileName);
    o.insert(key("target"), e.localTarget);
    o.insert(key("size"), e.size);
    // Only what is on the disk for sure: a resume after a power cut never
    // continues after bytes that were not there.
    const bool synced = e.state == DownloadState::Complete || e.durable < 0;
    // With 1000 bytes received and 600 durable, a transferring entry is saved with 600. A complete
    // entry, or one whose durable count is negative, keeps its received count.
    o.insert(key("received"), synced ? e.received : qMin(e.received, e.durable));
    o.insert(key("mode"), e.overwrite ? key("overwrite") : key("resume"));
    o.insert(key("state"), downloadStateToken(e.state));
    // entryOf asks for a reason in this state only, so the two conditions must stay alike.
    if (e.state == DownloadState::Failed)
        o.insert(key("reason"), downloadFailureToken(e.failure));
    // Only the fact that there was a password is kept. A restored entry has isProtected set but no
    // password, so both are asked; otherwise the mark would be lost with the next write.
    o.insert(key("protected"), !e.password.isEmpty() || e.isProtected);
    if (e.writtenFile) {
        QJsonObject written;
        // Device and inode numbers may use all 64 bits: written as text.
        written.insert(key("device"), QString::number(e.writtenFile->device));
        written.insert(key("inode"), QString::number(e.writtenFile->inode));
        o.insert(key("written"), written);
    }
    if (e.endedFile) {
        QJsonObject ended;
        ended.insert(key("size"), e.endedFile->size);
        // Nanoseconds since the epoch need more than 53 bits: as text.
        ended.insert(key("modified"), QString::number(e.endedFile->modifiedNs));
        o.insert(key("ended"), ended);
    }
    return o;
}

// Returns the entry, or nothing with the cause in why, which must not be null. The fields are
// checked together before any is copied; the optional parts "written" and "ended" may be absent,
// but refuse the entry when present and incomplete.
std::optional<DownloadEntry> entryOf(const QJsonObject &o, bool sameBoot, QString *why)
{
    const auto text = [&](const char *name) { return o.value(key(name)).toString(); };
    DownloadEntry e;
    const std::optional<qint64> id = wholeNumber(o.value(key("id")), 1, MaxDownloadId);
    const std::optional<qint64> size = wholeNumber(o.value(key("size")), -1);
    const std::optional<qint64> received = wholeNumber(o.value(key("received")), -1);
    const std::optional<DownloadState> state = stateOfToken(text("state"));
    const QString mode = text("mode");
    QHostAddress owner;
    // text() gives an empty string for a missing key or a wrong type, which already fails the
    // checks of state, mode, name, address and target. Owner and folder may rightly be empty, so
    // for them the type itself is asked.
    if (!id || !size || !received || !state || (mode != u"overwrite" && mode != u"resume") ||
        !o.value(key("owner")).isString() || !o.value(key("folder")).isString() ||
        text("name").isEmpty() || !owner.setAddress(text("ownerAddress")) ||
        owner.protocol() != QAbstractSocket::IPv4Protocol || !o.value(key("protected")).isBool() ||
        !QDir::isAbsolutePath(text("target"))) {
        *why = QStringLiteral("an entry without its fields");
        return std::nullopt;
    }
    e.id = quint64(*id);
    e.ownerName = text("owner");
    // Stored as QHostAddress prints it, not as the file spells it, so that equal addresses compare
    // equal as text.
    e.ownerIp = owner.toString();
    e.sourceFolder = text("folder");
    e.fileName = text("name");
    e.localTarget = text("target");
    e.size = *size;
    e.received = *received;
    // entryObject already cut the count to the durable part where that was known, so the one
    // number serves for both fields.
    e.durable = *received;
    e.overwrite = mode == u"overwrite";
    e.state = *state;
    e.isProtected = o.value(key("protected")).toBool();
    if (e.state == DownloadState::Failed) {
        const std::optional<DownloadFailure> failure = failureOfToken(text("reason"));
        if (!failure) {
            *why = QStringLiteral("an unknown reason");
            return std::nullopt;
        }
        e.failure = *failure;
    }
    if (o.contains(key("written"))) {
        // A value that is no object becomes an empty one here, and then fails for want of its
        // numbers.
        const QJsonObject written = o.value(key("written")).toObject();
        const std::optional<quint64> device = identityNumber(written.value(key("device")));
        const std::optional<quint64> inode = identityNumber(written.value(key("inode")));
        if (!device || !inode) {
            *why = QStringLiteral("a written file without its identity");
            return std::nullopt;
        }
        e.writtenFile = FileIdentity{*device, *inode};
    }
    if (o.contains(key("ended"))) {
        const QJsonObject ended = o.value(key("ended")).toObject();
        const std::optional<qint64> endedSize = wholeNumber(ended.value(key("size")), 0);
        bool ok = false;
        const qint64 modified = ended.value(key("modified")).toString().toLongLong(&ok, 10);
        if (!endedSize || !ok) {
            *why = QStringLiteral("an ended file without its size and time");
            return std::nullopt;
        }
        e.endedFile = CompletedFile{*endedSize, modified};
    }
    // Written within this boot: the system still holds all the program
    // wrote into its part (it may have been killed), synced or not; synced
    // now, the part counts as far as it reaches.
    if (sameBoot && e.state != DownloadState::Complete && e.writtenFile) {
        // The count is only ever raised: with 600 durable, a part of 900 bytes gives 900 and one
        // of 400 leaves 600. The received count stays as the file had it.
        if (const std::optional<qint64> length = syncedLength(e.localTarget, e.writtenFile->inode))
            e.durable = qMax(e.durable, *length);
    }
    return e;
}

bool writeAll(int fd, const QByteArray &bytes)
{
    // write() may take fewer bytes than offered: if 4096 of 10000 go out, the next round offers
    // the 5904 after them. An interrupted call is repeated.
    qint64 done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        // Zero counts as failure too, since a write that makes no progress would keep this loop
        // going for ever.
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

} // namespace

QByteArray DownloadListFile::toJson() const
{
    QJsonArray array;
    for (const DownloadEntry &e : entries)
        array.append(entryObject(e));
    QJsonObject root;
    root.insert(key("format"), key(FormatName));
    root.insert(key("version"), Version);
    root.insert(key("lastId"), qint64(lastId));
    // Lets the next read tell whether the system has run on since this write, which decides if
    // entryOf may measure the partial files again.
    root.insert(key("boot"), bootIdentity());
    root.insert(key("entries"), array);
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

DownloadListFile DownloadListFile::fromJson(const QByteArray &bytes, QString *why)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    DownloadListFile list;
    if (!doc.isObject()) {
        *why = error.errorString();
        return list;
    }
    const QJsonObject root = doc.object();
    const std::optional<qint64> version = wholeNumber(root.value(key("version")), 1);
    const std::optional<qint64> lastId = wholeNumber(root.value(key("lastId")), 0, MaxDownloadId);
    // The format is checked before the version is compared, so a foreign file is not reported as a
    // newer list.
    if (root.value(key("format")).toString() != QLatin1StringView(FormatName) || !version ||
        !lastId || !root.value(key("entries")).isArray()) {
        *why = QStringLiteral("not a download list");
        return list;
    }
    // A newer list is refused whole, not read in part: the keeper then moves it aside instead of
    // writing an older form over it.
    if (*version > Version) {
        *why = QStringLiteral("a newer version: ") + QString::number(*version);
        return list;
    }
    const QString boot = bootIdentity();
    // An empty identity matches nothing; otherwise two boots that are both unknown would pass for
    // the same one.
    const bool sameBoot = !boot.isEmpty() && root.value(key("boot")).toString() == boot;
    // One bad entry costs only itself.
    QSet<quint64> ids;
    // Only a starting point: a file with lastId 7 and a readable entry of id 9 ends with 9.
    list.lastId = quint64(*lastId);
    for (const QJsonValue &value : root.value(key("entries")).toArray()) {
        QString entryWhy;
        const std::optional<DownloadEntry> entry = entryOf(value.toObject(), sameBoot, &entryWhy);
        if (entry) {
            // Its id, bad or given twice, is never given again either way.
            list.lastId = qMax(list.lastId, entry->id);
        }
        // Of two entries with the same id the first stays and the later one is counted as refused,
        // since the list finds its entries by id.
        if (!entry || ids.contains(entry->id)) {
            ++list.refusedEntries;
            continue;
        }
        ids.insert(entry->id);
        list.entries.append(*entry);
    }
    why->clear();
    return list;
}

DownloadListFile::ReadResult DownloadListFile::read(const QString &path)
{
    ReadResult result;
    // exists() follows links, so a link to nowhere looks missing. The second test sends it on to
    // be reported as unreadable. A missing file returns with the default outcome, Missing.
    if (!QFileInfo(path).exists() && !QFileInfo(path).isSymLink())
        return result;
    // Set ahead of the checks so that each early return below reports it; only the last step
    // changes it to Read.
    result.outcome = Reading::Unreadable;
    // Only the regular file itself: a FIFO would hold the start in open(),
    // a link to a device be read without end.
    std::optional<OpenedFile> opened = openRegularFileItself(path);
    if (!opened) {
        result.why = QStringLiteral("not a regular file, or not readable");
        return result;
    }
    if (opened->size > MaxFileBytes) {
        result.why = QStringLiteral("too large");
        return result;
    }
    QFile file;
    // release() gives the descriptor up, and AutoCloseHandle makes the QFile close it.
    if (!file.open(opened->fd.release(), QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        result.why = file.errorString();
        return result;
    }
    // It may grow meanwhile: never more than the bound is read.
    const QByteArray bytes = file.read(MaxFileBytes + 1);
    // The one byte asked for beyond the bound is what shows that the file is longer than allowed.
    if (bytes.size() > MaxFileBytes) {
        result.why = QStringLiteral("too large");
        return result;
    }
    QString why;
    result.list = fromJson(bytes, &why);
    if (!why.isEmpty()) {
        result.why = why;
        result.list = {};
        return result;
    }
    result.outcome = Reading::Read;
    return result;
}

// The side file has a fixed name, so two writes to one path must not overlap. The keeper sees to
// that with a single writer thread, and waits for it before its own last write.
bool DownloadListFile::write(const QString &path) const
{
    const QFileInfo info(path);
    const QString folderPath = info.absolutePath();
    // mkpath makes the parents with the usual permissions; only the last folder gets 0700. An
    // existing folder keeps the permissions it has.
    if (!QFileInfo(folderPath).isDir()) {
        // Its own folder is its owner's only: the list names what is fetched.
        if (!QDir().mkpath(QFileInfo(folderPath).absolutePath()) ||
            ::mkdir(QFile::encodeName(folderPath).constData(), 0700) != 0)
            return false;
    }
    const QByteArray folder = QFile::encodeName(folderPath);
    const QByteArray next = QFile::encodeName(path + QStringLiteral(".new"));
    // O_TRUNC clears what an interrupted write left behind, and O_NOFOLLOW makes the open fail if
    // a link stands at that name. The mode counts only when the file is created.
    const int fd =
        ::open(next.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return false;
    // The flush must come before the rename: otherwise the new name could reach the disk ahead of
    // the contents, and a power cut would leave a broken list in place of the old one.
    const bool written = writeAll(fd, toJson()) && ::fsync(fd) == 0;
    ::close(fd);
    if (!written || ::rename(next.constData(), QFile::encodeName(path).constData()) != 0) {
        ::unlink(next.constData());
        return false;
    }
    // The rename itself reaches the disk with its folder.
    const int dir = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // The result does not depend on this step, as the new list already stands under its name.
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

namespace {

QString asideName(const QString &path)
{
    // Tries the plain suffix first, then the suffix with the current time, then with 2, 3 and so
    // on in place of the time, until a name is free. Earlier files set aside are thus kept.
    QString aside = path + QStringLiteral(".unreadable");
    if (QFileInfo::exists(aside))
        aside += u'-' + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-hhmmss"));
    for (int n = 2; QFileInfo::exists(aside); ++n)
        aside = path + QStringLiteral(".unreadable-") + QString::number(n);
    return aside;
}

} // namespace

QString DownloadListFile::setAside(const QString &path)
{
    const QString aside = asideName(path);
    // QFile::rename does not replace an existing file. On an empty result the keeper writes
    // nothing at all, so the unreadable file stays untouched.
    return QFile::rename(path, aside) ? aside : QString();
}

QString DownloadListFile::copyAside(const QString &path)
{
    const QString aside = asideName(path);
    // The keeper calls this before it writes the readable entries back, as that write replaces the
    // only other place where the refused ones stand.
    return QFile::copy(path, aside) ? aside : QString();
}

} // namespace corvina
