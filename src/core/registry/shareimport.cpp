#include "registry/shareimport.h"

#include "common/asciitext.h"
#include "platform/diskshares.h"
#include "registry/shareregistry.h"

namespace corvina {

std::optional<UncParts> splitUnc(const QString &remoteName)
{
    if (remoteName.size() <= 3 || !remoteName.startsWith(QStringLiteral("\\\\")))
        return std::nullopt;
    const QString rest = remoteName.mid(2);
    const qsizetype slash = rest.indexOf(u'\\');
    if (slash <= 0)
        return std::nullopt;
    UncParts parts;
    parts.server = rest.left(slash);
    const QString afterServer = rest.mid(slash + 1);
    const qsizetype next = afterServer.indexOf(u'\\');
    // \\PC\Docs\a\b gives the server "PC", the share "Docs" and the tail "a\b"; without a further
    // separator the tail is empty.
    parts.share = next < 0 ? afterServer : afterServer.left(next);
    parts.tail = next < 0 ? QString() : afterServer.mid(next + 1);
    return parts;
}

bool importShareByUnc(const QString &remoteName, const QString &computerName, DiskShares &shares,
                      ShareRegistry &registry, AddShareResult *outcome)
{
    const std::optional<UncParts> parts = splitUnc(remoteName);
    if (!parts || asciiUpper(parts->server) != asciiUpper(computerName))
        return false;
    const std::optional<DiskShares::ShareInfo> info =
        shares.shareLocalPath(asciiUpper(parts->share));
    if (!info || info->path.isEmpty())
        return false;
    QString path = info->path;
    if (!parts->tail.isEmpty()) {
        QString tail = parts->tail;
        tail.replace(u'\\', u'/');
        path = path.endsWith(u'/') ? QString(path + tail) : QString(path + u'/' + tail);
    }
    const AddShareResult result =
        registry.addEntry(path, info->remark, QString(), ShareKind::Folder);
    if (outcome)
        *outcome = result;
    return result == AddShareResult::Added;
}

ShareImportResult importSambaShares(DiskShares &shares, const QString &computerName,
                                    ShareRegistry &registry)
{
    ShareImportResult result;
    const DiskShares::Listing listing = shares.enumerate();
    if (!listing.unreadableFile.isEmpty()) {
        result.unreadableFile = listing.unreadableFile;
        return result;
    }
    const int before = registry.count();
    ShareRegistry::ChangeBatch batch(registry); // saved once
    for (const QString &name : listing.remoteNames) {
        AddShareResult outcome = AddShareResult::Added;
        importShareByUnc(name, computerName, shares, registry, &outcome);
        result.full |= outcome == AddShareResult::Full;
    }
    result.added = registry.count() - before;
    return result;
}

} // namespace corvina
