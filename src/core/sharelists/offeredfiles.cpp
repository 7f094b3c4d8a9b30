#include "sharelists/offeredfiles.h"

#include "platform/wirepath.h"
#include "registry/folderlisting.h"

namespace corvina {

namespace {

bool canTravel(const QString &name)
{
    return !name.isEmpty() && !name.contains(u'\\') && !name.contains(u';') && !name.contains(u'/');
}

QString withSlash(const QString &folder)
{
    return folder.endsWith(u'/') ? folder : folder + u'/';
}

} // namespace

bool sharesAnyFile(const ShareSnapshot &snapshot)
{
    for (const ShareEntrySnapshot &entry : snapshot) {
        if (!entry.isFolder() || folderOffersAnyFile(entry.caption))
            return true;
    }
    return false;
}

bool forEachOfferedFile(const ShareSnapshot &snapshot,
                        const std::function<bool(const OfferedFile &)> &visit)
{
    for (const ShareEntrySnapshot &entry : snapshot) {
        const QString folder = entry.isFolder() ? withSlash(entry.caption) : entry.directory;
        const auto wireDirectory = wirepath::toWire(folder);
        if (!wireDirectory)
            continue;
        OfferedFile file;
        file.entry = &entry;
        file.wireDirectory = *wireDirectory;
        if (!entry.isFolder()) {
            if (!canTravel(entry.caption))
                continue;
            file.name = entry.caption;
            file.size = entry.sizeText;
            if (!visit(file))
                return false;
            continue;
        }
        const QList<FolderFile> listed = listFolderFiles(entry.caption);
        for (const FolderFile &f : listed) {
            if (!canTravel(f.name))
                continue;
            file.name = f.name;
            file.size = QString::number(f.size);
            if (!visit(file))
                return false;
        }
    }
    return true;
}

ShareRecordFactory::ShareRecordFactory(OwnerIdentity owner)
    : m_owner(std::move(owner)), m_passwords(m_owner.localIp, m_owner.verifiers)
{}

ShareRecord ShareRecordFactory::record(const OfferedFile &file)
{
    return {file.name,
            file.size,
            file.entry->comment,
            file.wireDirectory,
            m_owner.computerName,
            m_owner.localIp,
            m_passwords.field(file.entry->password, file.wireDirectory)};
}

} // namespace corvina
