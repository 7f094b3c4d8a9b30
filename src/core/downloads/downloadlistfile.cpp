#include "downloads/downloadlistfile.h"

#include "downloads/downloadtexts.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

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
    for (int f = 0; f <= int(DownloadFailure::PasswordForgotten); ++f) {
        if (downloadFailureToken(DownloadFailure(f)) == token)
            return DownloadFailure(f);
    }
    return std::nullopt;
}

// A whole number that JSON holds exactly, or nothing.
std::optional<qint64> wholeNumber(const QJsonValue &value, qint64 minimum)
{
    if (!value.isDouble())
        return std::nullopt;
    const double d = value.toDouble();
    constexpr double Exact = 9007199254740992.0; // 2^53
    // The range first: a cast of a value beyond qint64 is undefined.
    if (!(d >= double(minimum) && d <= Exact) || d != double(qint64(d)))
        return std::nullopt;
    return qint64(d);
}

QJsonObject entryObject(const DownloadEntry &e)
{
    QJsonObject o;
    o.insert(key("id"), double(e.id));
    o.insert(key("owner"), e.ownerName);
    o.insert(key("ownerAddress"), e.ownerIp);
    o.insert(key("folder"), e.sourceFolder);
    o.insert(key("name"), e.fileName);
    o.insert(key("target"), e.localTarget);
    o.insert(key("size"), double(e.size));
    o.insert(key("received"), double(e.received));
    o.insert(key("mode"), e.overwrite ? key("overwrite") : key("resume"));
    o.insert(key("state"), downloadStateToken(e.state));
    if (e.state == DownloadState::Failed)
        o.insert(key("reason"), downloadFailureToken(e.failure));
    o.insert(key("protected"), !e.password.isEmpty() || e.isProtected);
    if (e.writtenFile) {
        QJsonObject written;
        written.insert(key("device"), double(e.writtenFile->device));
        written.insert(key("inode"), double(e.writtenFile->inode));
        o.insert(key("written"), written);
    }
    return o;
}

std::optional<DownloadEntry> entryOf(const QJsonObject &o, QString *why)
{
    const auto text = [&](const char *name) { return o.value(key(name)).toString(); };
    DownloadEntry e;
    const std::optional<qint64> id = wholeNumber(o.value(key("id")), 1);
    const std::optional<qint64> size = wholeNumber(o.value(key("size")), -1);
    const std::optional<qint64> received = wholeNumber(o.value(key("received")), -1);
    const std::optional<DownloadState> state = stateOfToken(text("state"));
    const QString mode = text("mode");
    QHostAddress owner;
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
    e.ownerIp = owner.toString();
    e.sourceFolder = text("folder");
    e.fileName = text("name");
    e.localTarget = text("target");
    e.size = *size;
    e.received = *received;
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
        const QJsonObject written = o.value(key("written")).toObject();
        const std::optional<qint64> device = wholeNumber(written.value(key("device")), 0);
        const std::optional<qint64> inode = wholeNumber(written.value(key("inode")), 0);
        if (!device || !inode) {
            *why = QStringLiteral("a written file without its identity");
            return std::nullopt;
        }
        e.writtenFile = FileIdentity{quint64(*device), quint64(*inode)};
    }
    e.icon = downloadIconFor(e.state);
    return e;
}

bool writeAll(int fd, const QByteArray &bytes)
{
    qint64 done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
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
    root.insert(key("lastId"), double(lastId));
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
    const std::optional<qint64> lastId = wholeNumber(root.value(key("lastId")), 0);
    if (root.value(key("format")).toString() != QLatin1StringView(FormatName) || !version ||
        !lastId || !root.value(key("entries")).isArray()) {
        *why = QStringLiteral("not a download list");
        return list;
    }
    if (*version > Version) {
        *why = QStringLiteral("a newer version: ") + QString::number(*version);
        return list;
    }
    QList<quint64> ids;
    for (const QJsonValue &value : root.value(key("entries")).toArray()) {
        const std::optional<DownloadEntry> entry = entryOf(value.toObject(), why);
        if (!entry)
            return {};
        if (ids.contains(entry->id)) {
            *why = QStringLiteral("an id given twice");
            return {};
        }
        ids.append(entry->id);
        list.entries.append(*entry);
    }
    list.lastId = quint64(*lastId);
    for (quint64 id : ids)
        list.lastId = qMax(list.lastId, id);
    why->clear();
    return list;
}

DownloadListFile::ReadResult DownloadListFile::read(const QString &path)
{
    ReadResult result;
    QFile file(path);
    if (!file.exists())
        return result;
    result.outcome = Reading::Unreadable;
    if (!file.open(QIODevice::ReadOnly)) {
        result.why = file.errorString();
        return result;
    }
    if (file.size() > MaxFileBytes) {
        result.why = QStringLiteral("too large");
        return result;
    }
    QString why;
    result.list = fromJson(file.readAll(), &why);
    if (!why.isEmpty()) {
        result.why = why;
        result.list = {};
        return result;
    }
    result.outcome = Reading::Read;
    return result;
}

bool DownloadListFile::write(const QString &path) const
{
    const QFileInfo info(path);
    const QString folderPath = info.absolutePath();
    if (!QFileInfo(folderPath).isDir()) {
        // Its own folder is its owner's only: the list names what is fetched.
        if (!QDir().mkpath(QFileInfo(folderPath).absolutePath()) ||
            ::mkdir(QFile::encodeName(folderPath).constData(), 0700) != 0)
            return false;
    }
    const QByteArray folder = QFile::encodeName(folderPath);
    const QByteArray next = QFile::encodeName(path + QStringLiteral(".new"));
    const int fd =
        ::open(next.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return false;
    const bool written = writeAll(fd, toJson()) && ::fsync(fd) == 0;
    ::close(fd);
    if (!written || ::rename(next.constData(), QFile::encodeName(path).constData()) != 0) {
        ::unlink(next.constData());
        return false;
    }
    // The rename itself reaches the disk with its folder.
    const int dir = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

QString DownloadListFile::setAside(const QString &path)
{
    QString aside = path + QStringLiteral(".unreadable");
    if (QFileInfo::exists(aside))
        aside += u'-' + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-hhmmss"));
    for (int n = 2; QFileInfo::exists(aside); ++n)
        aside = path + QStringLiteral(".unreadable-") + QString::number(n);
    return QFile::rename(path, aside) ? aside : QString();
}

} // namespace corvina
