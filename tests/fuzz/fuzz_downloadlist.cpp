// The download list file, from both sides. Written from what peers send (a
// file name, a folder, an owner's name and address from a share record, a
// size from a grant): a value that passed the door where it came in reads
// back exactly as it went out. Read from whatever lies on disk: nothing
// breaks, and what is taken is whole.
#include "downloads/downloadlistfile.h"
#include "downloads/downloadplan.h"
#include "fuzzsupport.h"
#include "sharelists/sharelistparser.h"

#include "bytecount.h"

#include <QFile>
#include <QTemporaryDir>

using namespace corvina;

namespace {

void writtenFromPeerFields(const QByteArray &bytes, const QString &path)
{
    const QList<QByteArray> parts = bytes.split('\0');
    const auto part = [&parts](int i) { return QString::fromUtf8(parts.value(i)); };
    // The record as a peer sends it, through the same parser as the browser's.
    QString name = part(0), size = part(1), folder = part(2), owner = part(3), address = part(4);
    for (QString *field : {&name, &size, &folder, &owner, &address})
        field->replace(u';', u' ');
    const QList<ShareRecord> records =
        parseShareList(QStringLiteral("@_+G;") + name + u';' + size + u";;" + folder + u';' +
                       owner + u';' + address + u";;#END_LIST#");
    // A grant's size as the engine takes it: a byte count, not negative.
    const std::optional<qint64> granted = parseByteCount(part(5));
    if (records.size() != 1 || !granted || *granted < 0)
        return; // refused at the door: never written
    const ShareRecord &record = records.first();
    const std::optional<QString> piece = localPiece(record.name);
    if (!piece)
        return;
    DownloadListFile list;
    DownloadEntry e;
    e.id = 1 + quint64(bytes.size());
    e.fileName = record.name;
    e.ownerName = record.owner;
    e.ownerIp = record.ownerIp;
    e.sourceFolder = record.directory;
    e.localTarget = QStringLiteral("/tmp/fuzz/") + *piece;
    e.size = *granted;
    e.received = *granted / 2;
    e.state = DownloadState::Stopped;
    list.entries.append(e);
    list.lastId = e.id;
    FUZZ_CHECK(list.write(path));
    const DownloadListFile::ReadResult read = DownloadListFile::read(path);
    FUZZ_CHECK(read.outcome == DownloadListFile::Reading::Read);
    FUZZ_CHECK(read.list.refusedEntries == 0 && read.list.entries.size() == 1);
    const DownloadEntry &back = read.list.entries.first();
    FUZZ_CHECK(back.fileName == e.fileName && back.ownerName == e.ownerName &&
               back.ownerIp == e.ownerIp && back.sourceFolder == e.sourceFolder &&
               back.localTarget == e.localTarget && back.size == e.size &&
               back.received == e.received && back.id == e.id);
}

void readFromDisk(const QByteArray &bytes, const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return;
    file.write(bytes);
    file.close();
    const DownloadListFile::ReadResult read = DownloadListFile::read(path);
    if (read.outcome != DownloadListFile::Reading::Read)
        return;
    for (const DownloadEntry &e : read.list.entries) {
        FUZZ_CHECK(e.id >= 1 && e.id <= read.list.lastId);
        FUZZ_CHECK(!e.fileName.isEmpty() && e.localTarget.startsWith(u'/'));
        FUZZ_CHECK(e.size >= -1 && e.size <= MaxByteCount);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char *data, size_t size)
{
    fuzzApplication();
    static QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("downloads.json"));
    const QByteArray bytes = fuzzBytes(data, size);
    if (bytes.startsWith('{'))
        readFromDisk(bytes, path);
    else
        writtenFromPeerFields(bytes, path);
    return 0;
}
