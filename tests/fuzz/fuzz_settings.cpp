// The settings file as it may be found on disk: the reader keeps every line
// byte for byte, the share registry loads whatever values it holds, and the
// further addresses taken are each well-formed and sendable.
#include "fuzzsupport.h"
#include "registry/furtheraddressfile.h"
#include "registry/inidocument.h"
#include "registry/shareregistry.h"
#include "registry/shareregistryfile.h"

#include <QFile>
#include <QTemporaryDir>

using namespace corvina;

extern "C" int LLVMFuzzerTestOneInput(const unsigned char *data, size_t size)
{
    fuzzApplication();
    static QTemporaryDir dir;
    const QByteArray bytes = fuzzBytes(data, size);
    IniDocument doc = IniDocument::fromBytes(bytes);
    FUZZ_CHECK(doc.toBytes() == bytes);
    doc.value("SHAREFILE", "0");
    doc.replaceKeys("SHAREFILE", {"0", "1"}, {{"0", ";/tmp;;;D"}});
    const QByteArray written = doc.toBytes();
    FUZZ_CHECK(IniDocument::fromBytes(written).value("SHAREFILE", "0") ==
               std::optional<QByteArray>(";/tmp;;;D"));

    const QString path = dir.filePath(QStringLiteral("Corvina.ini"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return 0;
    file.write(bytes);
    file.close();
    ShareRegistry registry;
    loadShareRegistry(registry, path);
    FUZZ_CHECK(registry.count() <= ShareRegistryLimit);

    const FurtherAddressFile further = loadFurtherAddresses(path);
    FUZZ_CHECK(further.entries.size() <= FurtherAddressLimit);
    for (const FurtherAddress &entry : further.entries) {
        FUZZ_CHECK(entry.prefix >= WidestFurtherNetwork && entry.prefix <= 32 &&
                   entry.prefix != 31);
        const quint32 first = entry.target().toIPv4Address() >> 24;
        FUZZ_CHECK(first != 0 && first != 127 && first < 224);
        FUZZ_CHECK(parseFurtherAddress(entry.text()).entry == entry);
    }
    return 0;
}
