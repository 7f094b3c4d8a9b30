/*
 * Lists Samba's shares from two sources, the sections of the main configuration and the user share
 * files, through one filter, leftOut(). enumerate() reads both afresh, keeps the result in
 * m_shares and returns the network names. shareLocalPath() answers from that kept list without
 * touching the disk, so it finds nothing before the first enumerate().
 */
#include "platform/diskshares.h"

#include "platform/sambaconfig.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace corvina {

namespace {

// Decides for both sources; the special names match in any letter case, so "Homes" is left out as
// well.
bool leftOut(const QString &name, const QString &path, bool printer, bool available)
{
    static const QStringList special{QStringLiteral("global"), QStringLiteral("homes"),
                                     QStringLiteral("printers")};
    for (const QString &s : special) {
        if (name.compare(s, Qt::CaseInsensitive) == 0)
            return true;
    }
    return name.isEmpty() || name.endsWith(u'$') || printer || !available || path.isEmpty() ||
           path.contains(u'%');
}

} // namespace

SambaShares::SambaShares(QString configPath, QString computerName)
    : m_configPath(std::move(configPath)), m_computerName(std::move(computerName))
{}

QList<SambaShares::Share> SambaShares::read(QString *unreadable) const
{
    QList<Share> shares;
    const SambaConfig config = readSambaConfig(m_configPath);
    // One unreadable file empties the whole result, user shares included, so a partial list is
    // never returned.
    if (!config.unreadableFile.isEmpty()) {
        *unreadable = config.unreadableFile;
        return {};
    }
    if (!QFileInfo::exists(m_configPath))
        return {}; // no Samba here
    for (const SambaSection &section : config.sections) {
        const QString path = section.value(QStringLiteral("path"));
        // Either spelling is enough to mark a printer.
        const bool printer = section.flag(QStringLiteral("printable"), false) ||
                             section.flag(QStringLiteral("print ok"), false);
        if (leftOut(section.name, path, printer, section.flag(QStringLiteral("available"), true)))
            continue;
        // Samba hides these from browsing, as it does names ending in '$'.
        if (!section.flag(QStringLiteral("browseable"), true) ||
            !section.flag(QStringLiteral("browsable"), true))
            continue;
        shares.append({section.name, {path, section.value(QStringLiteral("comment"))}});
    }

    // User shares: a file each, "key=value" lines.
    const SambaSection *global = config.section(QStringLiteral("global"));
    QString folder = global ? global->value(QStringLiteral("usershare path")) : QString();
    if (folder.isEmpty())
        folder = QString::fromLatin1(DefaultUsersharePath);
    const QFileInfoList files =
        QDir(folder).entryInfoList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo &file : files) {
        QFile in(file.filePath());
        if (!in.open(QIODevice::ReadOnly))
            continue; // another user's share: not ours to list
        // The file's lines have no section of their own, so a made-up header lets the smb.conf
        // parser take them. At most 64 KiB is read from each.
        const SambaConfig share =
            parseSambaConfig(QStringLiteral("[x]\n") + QString::fromUtf8(in.read(65536)));
        // When nothing was parsed, value(0) gives a default section; the reference keeps that
        // temporary alive to the end of the loop body.
        const SambaSection &values = share.sections.value(0);
        QString name = values.value(QStringLiteral("sharename"));
        if (name.isEmpty())
            name = file.fileName();
        const QString path = values.value(QStringLiteral("path"));
        if (leftOut(name, path, false, true))
            continue;
        shares.append({name, {path, values.value(QStringLiteral("comment"))}});
    }
    return shares;
}

DiskShares::Listing SambaShares::enumerate()
{
    Listing listing;
    // Replaces the earlier list even when reading fails, and shareLocalPath() then finds nothing.
    m_shares = read(&listing.unreadableFile);
    // Computer PC and share Docs give "\\PC\Docs".
    for (const Share &share : std::as_const(m_shares))
        listing.remoteNames.append(QStringLiteral("\\\\") + m_computerName + u'\\' + share.name);
    return listing;
}

std::optional<DiskShares::ShareInfo> SambaShares::shareLocalPath(const QString &shareName)
{
    // The first match wins, so a section of the main configuration goes before a user share of the
    // same name.
    for (const Share &share : std::as_const(m_shares)) {
        if (share.name.compare(shareName, Qt::CaseInsensitive) == 0)
            return share.info;
    }
    return std::nullopt;
}

} // namespace corvina
