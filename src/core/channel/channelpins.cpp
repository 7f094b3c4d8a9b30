/*
 * Keeps a table of computer names and the fingerprints they are known by, with a port and a
 * permission beside each, and mirrors it to a JSON file. Lookups go through keyOf, so case and
 * surrounding spaces make no difference. Changes are made in memory first and then written out as
 * a whole by save; load replaces the table with what the file holds and leaves it empty when the
 * file is unusable.
 */
#include "channel/channelpins.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

namespace corvina {

namespace {

constexpr qint64 MaxFileBytes = 4 * 1024 * 1024;
constexpr int Version = 1;

} // namespace

ChannelPins::ChannelPins(QString path) : m_path(std::move(path)) {}

void ChannelPins::load()
{
    m_pins.clear();
    QFile file(m_path);
    if (m_path.isEmpty() || !file.open(QIODevice::ReadOnly))
        return;
    const QByteArray bytes = file.read(MaxFileBytes + 1);
    if (bytes.size() > MaxFileBytes)
        return;
    const QJsonObject root = QJsonDocument::fromJson(bytes).object();
    if (root.value(u"version").toInt() != Version)
        return;
    for (const QJsonValue &value : root.value(u"pins").toArray()) {
        const QJsonObject o = value.toObject();
        const QString computer = o.value(u"computer").toString().left(64);
        const QByteArray fingerprint =
            QByteArray::fromHex(o.value(u"identity").toString().toLatin1());
        // A bad entry is skipped without giving up the rest of the file. Of two entries whose
        // names share a key, the later one replaces the earlier while the table is below Limit.
        if (keyOf(computer).isEmpty() || fingerprint.size() != 32 || m_pins.size() >= Limit)
            continue;
        const int port = o.value(u"port").toInt();
        // JSON numbers are read as doubles, which hold present-day milliseconds since the epoch
        // exactly. A port outside 1 to 65535, such as 70000, becomes 0, which stands for none
        // known.
        m_pins.insert(keyOf(computer),
                      {computer, fingerprint, qint64(o.value(u"since").toDouble()),
                       o.value(u"clear").toBool(), quint16(port > 0 && port < 65536 ? port : 0)});
    }
}

std::optional<QByteArray> ChannelPins::pinned(const QString &computer) const
{
    const auto it = m_pins.constFind(keyOf(computer));
    if (it == m_pins.cend())
        return std::nullopt;
    return it->fingerprint;
}

bool ChannelPins::pin(const QString &computer, const QByteArray &fingerprint)
{
    if (keyOf(computer).isEmpty() || fingerprint.size() != 32)
        return false;
    // Room is made just for a new name, as replacing a pin leaves the count unchanged. The whole
    // table is scanned because a hash keeps no order by age.
    if (!m_pins.contains(keyOf(computer)) && m_pins.size() >= Limit) {
        auto oldest = m_pins.begin();
        for (auto it = m_pins.begin(); it != m_pins.end(); ++it)
            if (it->sinceMs < oldest->sinceMs)
                oldest = it;
        m_pins.erase(oldest);
    }
    // The fresh entry has port 0 and clear off, so what was learned or allowed under an earlier
    // identity does not carry over to the new one. Its age counts from now, even for a name pinned
    // before.
    m_pins.insert(keyOf(computer),
                  {computer.trimmed(), fingerprint, QDateTime::currentMSecsSinceEpoch()});
    return save();
}

quint16 ChannelPins::portOf(const QString &computer) const
{
    const auto it = m_pins.constFind(keyOf(computer));
    return it == m_pins.cend() ? 0 : it->port;
}

void ChannelPins::notePort(const QString &computer, quint16 port)
{
    const auto it = m_pins.find(keyOf(computer));
    // A port is kept as part of a pin, so an unpinned computer is ignored; an unchanged port costs
    // no write to disk.
    if (it == m_pins.end() || it->port == port)
        return;
    it->port = port;
    save();
}

bool ChannelPins::allowsClear(const QString &computer) const
{
    const auto it = m_pins.constFind(keyOf(computer));
    return it != m_pins.cend() && it->clear;
}

bool ChannelPins::setAllowsClear(const QString &computer, bool allowed)
{
    const auto it = m_pins.find(keyOf(computer));
    if (it == m_pins.end())
        return false;
    it->clear = allowed;
    return save();
}

bool ChannelPins::forget(const QString &computer)
{
    // remove gives the number of entries taken out, so a name without a pin returns false and
    // leaves the file alone.
    if (!m_pins.remove(keyOf(computer)))
        return false;
    save();
    return true;
}

bool ChannelPins::save() const
{
    // Without a path the pins live in memory for this run.
    if (m_path.isEmpty())
        return false;
    QJsonArray pins;
    for (const Pin &p : m_pins) {
        QJsonObject pin{{QStringLiteral("computer"), p.computer},
                        {QStringLiteral("identity"), QString::fromLatin1(p.fingerprint.toHex())},
                        {QStringLiteral("since"), double(p.sinceMs)}};
        // Defaults are left out of the file; load reads a missing clear as false and a missing
        // port as 0.
        if (p.clear)
            pin.insert(QStringLiteral("clear"), true);
        if (p.port != 0)
            pin.insert(QStringLiteral("port"), int(p.port));
        pins.append(pin);
    }
    const QByteArray bytes = QJsonDocument(QJsonObject{{QStringLiteral("version"), Version},
                                                       {QStringLiteral("pins"), pins}})
                                 .toJson();
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    QSaveFile file(m_path);
    // Access is narrowed before any content is written. commit then replaces the old file in one
    // step, so a failed write leaves the earlier pins on disk.
    if (!file.open(QIODevice::WriteOnly) ||
        !file.setPermissions(QFile::ReadOwner | QFile::WriteOwner))
        return false;
    return file.write(bytes) == bytes.size() && file.commit();
}

} // namespace corvina
