#include "registry/furtheraddressfile.h"

#include "registry/inidocument.h"

namespace corvina {

namespace {

const QByteArray Section = QByteArrayLiteral("NETWORK");

QList<QByteArray> sectionKeys()
{
    QList<QByteArray> keys;
    for (int i = 0; i < FurtherAddressLimit; ++i)
        keys.append(QByteArray::number(i));
    return keys;
}

} // namespace

FurtherAddressFile loadFurtherAddresses(const QString &iniPath)
{
    FurtherAddressFile result;
    const auto bytes = readSettingsFile(iniPath);
    if (!bytes) {
        result.readable = false;
        return result;
    }
    const IniDocument doc = IniDocument::fromBytes(*bytes);
    for (const QByteArray &key : sectionKeys()) {
        const auto value = doc.value(Section, key);
        if (!value || value->isEmpty())
            continue;
        const FurtherAddressParse parsed = parseFurtherAddress(QString::fromUtf8(*value));
        if (!parsed.entry)
            result.refused.append(parsed.error);
        else if (result.entries.contains(*parsed.entry))
            result.refused.append(FurtherAddressTexts::problem(FurtherAddressProblem::AlreadyListed,
                                                               parsed.entry->text()));
        else
            result.entries.append(*parsed.entry);
    }
    return result;
}

bool saveFurtherAddresses(const QList<FurtherAddress> &entries, const QString &iniPath)
{
    const auto before = readSettingsFile(iniPath);
    if (!before)
        return false;
    IniDocument doc = IniDocument::fromBytes(*before);
    QList<std::pair<QByteArray, QByteArray>> lines;
    for (int i = 0; i < entries.size() && i < FurtherAddressLimit; ++i)
        lines.append({QByteArray::number(i), entries[i].text().toLatin1()});
    doc.replaceKeys(Section, sectionKeys(), lines);
    const QByteArray after = doc.toBytes();
    return after == *before || writeSettingsFile(iniPath, after);
}

} // namespace corvina
