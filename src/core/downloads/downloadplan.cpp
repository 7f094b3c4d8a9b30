#include "downloads/downloadplan.h"

#include <QDir>

#include <algorithm>

#include "common/asciitext.h"
#include "registry/sharepassword.h"
#include "sharelists/passwordfield.h"

namespace corvina {

std::optional<QString> localPiece(const QString &piece)
{
    QString name = piece;
    name.remove(u':');
    if (name.isEmpty() || name == u"." || name == u".." || name.contains(u'/'))
        return std::nullopt;
    for (QChar c : name) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            return std::nullopt;
    }
    if (name.startsWith(u'.'))
        name[0] = u'_';
    return name;
}

std::optional<QString> localFolderOf(const QString &wireFolder)
{
    QStringList parts = wireFolder.split(u'\\');
    if (!parts.isEmpty() && parts.last().isEmpty())
        parts.removeLast(); // the folder's trailing separator
    QStringList local;
    for (const QString &part : std::as_const(parts)) {
        const std::optional<QString> piece = localPiece(part);
        if (!piece)
            return std::nullopt;
        local.append(*piece);
    }
    return local.join(u'/');
}

bool PasswordCheck::protects(const ShareRecord &record) const
{
    return !trimBlanks(record.password).isEmpty();
}

bool PasswordCheck::matches(const ShareRecord &record, const QString &typed)
{
    const QString field = trimBlanks(record.password);
    if (field.isEmpty())
        return true;
    const QString key =
        field + QChar(0) + record.ownerIp + QChar(0) + record.directory + QChar(0) + typed;
    auto it = m_results.constFind(key);
    if (it != m_results.constEnd())
        return *it;
    bool result;
    if (isPasswordVerifier(field))
        result = sharePasswordVerifier(typed, record.ownerIp, record.directory) == field;
    else // an older peer sends the password scrambled
        result = unscramblePassword(field) == typed;
    m_results.insert(key, result);
    return result;
}

QList<PlannedDownload> planFiles(const QList<ShareRecord> &chosen,
                                 const DownloadDestination &destination)
{
    QList<PlannedDownload> plan;
    for (const ShareRecord &record : chosen) {
        const std::optional<QString> name = localPiece(record.name);
        if (name) // a name that would leave the folder: not handed over
            plan.append({record, destination.folder + u'/' + *name});
    }
    return plan;
}

NodePlan planNode(const QList<ShareRecord> &records, const ShareFolderTree &tree,
                  ShareFolderTree::NodeId node, int tag, const DownloadDestination &destination)
{
    using Kind = ShareFolderTree::Kind;
    NodePlan plan;
    if (!tree.isNode(node))
        return plan;
    const Kind kind = tree.kind(node);
    const ShareFolderTree::NodePath where = tree.nodePath(node);

    // Every row of one owner, below destination/owner/folder-without-':'.
    const auto walkOwner = [&](const QString &owner) {
        QList<PlannedDownload> walk;
        const std::optional<QString> ownerPiece = localPiece(owner);
        for (const ShareRecord &record : records) {
            if (record.owner != owner)
                continue;
            const std::optional<QString> folder = localFolderOf(record.directory);
            const std::optional<QString> name = localPiece(record.name);
            if (!ownerPiece || !folder || !name)
                continue;
            walk.append({record, destination.folder + u'/' + *ownerPiece + u'/' +
                                     (folder->isEmpty() ? QString() : *folder + u'/') + *name});
        }
        return walk;
    };

    if (kind == Kind::Root) {
        plan.perOwner = true;
        for (ShareFolderTree::NodeId owner : tree.children(node))
            plan.walks.append(walkOwner(tree.text(owner)));
    } else if (kind == Kind::Owner) {
        plan.walks.append(walkOwner(where.owner));
    } else {
        QList<PlannedDownload> walk;
        const std::optional<QString> nodePiece = localPiece(tree.text(node));
        for (const ShareRecord &record : records) {
            if (record.owner != where.owner || !nodePiece)
                continue;
            const bool own = record.directory == where.path;
            if (tag == 1 ? !own : !record.directory.startsWith(where.path))
                continue;
            const std::optional<QString> rest =
                localFolderOf(record.directory.mid(where.path.size()));
            const std::optional<QString> name = localPiece(record.name);
            if (!rest || !name)
                continue;
            walk.append({record, destination.folder + u'/' + *nodePiece + u'/' +
                                     (rest->isEmpty() ? QString() : *rest + u'/') + *name});
        }
        plan.walks.append(walk);
    }
    return plan;
}

bool liesInDownloadFolder(const QString &target, const QStringList &folders)
{
    if (!QDir::isAbsolutePath(target))
        return false;
    for (const QString &folder : folders) {
        if (!QDir::isAbsolutePath(folder))
            continue;
        const QString prefix = QDir::cleanPath(folder) + u'/';
        if (!target.startsWith(prefix) || target.size() <= prefix.size())
            continue;
        const QList<QStringView> parts = QStringView(target).mid(prefix.size()).split(u'/');
        if (std::all_of(parts.begin(), parts.end(),
                        [](QStringView part) { return !part.isEmpty() && !part.startsWith(u'.'); }))
            return true;
    }
    return false;
}

} // namespace corvina
