#include "sharelists/offeredfiles.h"

#include "messaging/cp949codec.h"
#include "messaging/peermessage.h"
#include "platform/wirepath.h"
#include "registry/folderlisting.h"
#include "sharelists/sharelistpacker.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>

namespace corvina {

namespace {

// A slash of either kind would change the path the name is joined to, and ';' would end the field
// early.
bool canTravel(const QString &name)
{
    return !name.isEmpty() && !name.contains(u'\\') && !name.contains(u';') && !name.contains(u'/');
}

// The same rule on a name as the file system holds it, in one pass that
// also tells whether the name is plain ASCII. In UTF-8 these characters
// are single bytes that never occur inside another character.
enum class NameBytes { CannotTravel, Ascii, Wider };
NameBytes judgeName(QByteArrayView name)
{
    // Bit 1: a byte no name may hold; bit 2: a byte of a wider character.
    static constexpr auto classes = [] {
        std::array<quint8, 256> table{};
        table[quint8('\\')] = table[quint8(';')] = table[quint8('/')] = 1;
        for (int b = 0x80; b < 0x100; ++b)
            table[b] = 2;
        return table;
    }();
    // The classes of all bytes are joined by OR, without a branch for each byte. "a.txt" gives 0,
    // a name with Korean letters 2, and the same name with a ';' 3, which the test of bit 1 below
    // still rejects.
    quint8 seen = 0;
    for (const char c : name)
        seen |= classes[quint8(c)];
    if (name.isEmpty() || (seen & 1))
        return NameBytes::CannotTravel;
    return seen ? NameBytes::Wider : NameBytes::Ascii;
}

bool breaksFields(const QString &field)
{
    return field.contains(u';') || field.contains(QChar(0));
}

QString withSlash(const QString &folder)
{
    return folder.endsWith(u'/') ? folder : folder + u'/';
}

} // namespace

bool sharesAnyFile(const ShareSnapshot &snapshot)
{
    for (const ShareEntrySnapshot &entry : snapshot) {
        // A file entry counts without a look at the disk; the first folder with a file ends the
        // search.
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
        // Reused for all files of the entry, with only name and size replaced. The entry pointer
        // leads into the snapshot, so a visitor that keeps a copy needs the snapshot to live on.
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

OfferedRecordWalk::OfferedRecordWalk(ShareSnapshot snapshot, OwnerIdentity owner)
    : m_snapshot(std::move(snapshot)), m_owner(std::move(owner)),
      m_passwords(m_owner.localIp, m_owner.verifiers)
{
    m_record.reserve(MaxMessageBytes);
}

OfferedRecordWalk::~OfferedRecordWalk() = default;

bool OfferedRecordWalk::next()
{
    for (;;) {
        if (m_folder) {
            while (m_folder->next()) {
                const QByteArrayView localName = m_folder->name();
                const NameBytes judged = judgeName(localName);
                if (judged == NameBytes::CannotTravel)
                    continue;
                if (judged == NameBytes::Wider &&
                    !cp949::encodeStrictFromUtf8(localName, m_nameBytes))
                    continue;
                m_name = judged == NameBytes::Wider ? QByteArrayView(m_nameBytes) : localName;
                const auto end = std::to_chars(m_sizeDigits, m_sizeDigits + sizeof m_sizeDigits,
                                               m_folder->size())
                                     .ptr;
                m_size = QByteArrayView(m_sizeDigits, end - m_sizeDigits);
                return true;
            }
            m_folder.reset();
        }
        if (m_next >= m_snapshot.size())
            return false;
        const ShareEntrySnapshot &entry = m_snapshot.at(m_next++);
        const QString folder = entry.isFolder() ? withSlash(entry.caption) : entry.directory;
        const auto wireDirectory = wirepath::toWire(folder);
        if (!wireDirectory)
            continue;
        m_entry = &entry;
        m_wireDirectory = *wireDirectory;
        if (entry.isFolder()) {
            m_folder = std::make_unique<FolderFileWalk>(entry.caption);
            continue;
        }
        if (!canTravel(entry.caption) || entry.caption.contains(QChar(0)) ||
            breaksFields(entry.sizeText))
            continue;
        const auto name = cp949::encodeStrict(entry.caption);
        if (!name)
            continue;
        m_nameBytes = *name;
        m_sizeBytes = cp949::encode(entry.sizeText);
        m_name = m_nameBytes;
        m_size = m_sizeBytes;
        return true;
    }
}

bool OfferedRecordWalk::run(const Visit &visit)
{
    while (next()) {
        if (!visit(*m_entry, m_name))
            return false;
    }
    return true;
}

const QByteArray *OfferedRecordWalk::entryTail()
{
    // m_tailEntry is set before the outcome is known, so a tail that cannot travel is remembered
    // as well and not tried again for the entry's next file. Made on demand, the tail spares a
    // walk that asks for no record the key derivation of a password.
    if (m_tailEntry != m_entry) {
        m_tailEntry = m_entry;
        m_tail.reset();
        const QString password = m_passwords.field(m_entry->password, m_wireDirectory);
        const QString *fields[] = {&m_entry->comment, &m_wireDirectory, &m_owner.computerName,
                                   &m_owner.localIp, &password};
        // The directory must encode exactly; the other fields are only checked for characters that
        // break the record.
        if (std::none_of(std::begin(fields), std::end(fields),
                         [](const QString *f) { return breaksFields(*f); }) &&
            cp949::encodeStrict(m_wireDirectory)) {
            QByteArray tail;
            for (const QString *field : fields)
                tail += cp949::encode(*field) + ';';
            m_tail = std::move(tail);
        }
    }
    return m_tail ? &*m_tail : nullptr;
}

QByteArrayView OfferedRecordWalk::record()
{
    const QByteArray *tail = entryTail();
    if (!tail)
        return {};
    // One copy of each part into the reused buffer.
    m_record.resize(m_name.size() + 1 + m_size.size() + 1 + tail->size());
    char *out = m_record.data();
    const auto put = [&out](QByteArrayView part) {
        std::memcpy(out, part.data(), size_t(part.size()));
        out += part.size();
    };
    put(m_name);
    put(";");
    put(m_size);
    put(";");
    put(*tail);
    // The same limit as in shareRecordText(): 3996 bytes still travel, 3997 do not.
    if (m_record.size() > MaxMessageBytes - ShareListSpareBytes)
        return {};
    // A view of the reused buffer: the next call to record() overwrites it, so a visitor that
    // keeps the record must copy it.
    return m_record;
}

ShareRecordFactory::ShareRecordFactory(OwnerIdentity owner)
    : m_owner(std::move(owner)), m_passwords(m_owner.localIp, m_owner.verifiers)
{}

// The order of the values is the order of the fields on the wire. Files of one entry share
// directory and password, so m_passwords derives their verifier once.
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
