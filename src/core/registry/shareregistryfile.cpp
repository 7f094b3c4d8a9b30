#include "registry/shareregistryfile.h"

#include "messaging/textfields.h"
#include "registry/inidocument.h"
#include "registry/shareregistry.h"

namespace corvina {

namespace {

const QByteArray Section = QByteArrayLiteral("SHAREFILE");

QByteArray keyName(int index)
{
    return QByteArray::number(index);
}

QByteArray storedValue(const ShareEntry &e)
{
    const QString value = e.directory + u';' + e.caption + u';' + e.password + u';' + e.comment +
                          u';' + storedShareKind(e.kind);
    return value.toUtf8();
}

// Whether reading the document gives these entries and no others, so that
// writing would change nothing a reader sees.
bool holdsExactly(const IniDocument &doc, const QList<std::pair<QByteArray, QByteArray>> &entries)
{
    // Looks at all possible keys, not just those in use: with two rows, a leftover key "2" is a
    // difference and leads to a write.
    for (int i = 0; i < ShareRegistryLimit; ++i) {
        const auto value = doc.value(Section, keyName(i));
        if (i < entries.size() ? value != entries[i].second : value.has_value())
            return false;
    }
    return true;
}

} // namespace

bool loadShareRegistry(ShareRegistry &registry, const QString &iniPath)
{
    registry.clear();
    const auto bytes = readSettingsFile(iniPath);
    if (!bytes)
        return false;
    const IniDocument doc = IniDocument::fromBytes(*bytes);
    for (int i = 0; i < ShareRegistryLimit; ++i) {
        const QString value =
            QString::fromUtf8(doc.value(Section, keyName(i)).value_or(QByteArray()));
        if (value.isEmpty())
            break;
        // A text without separators would be its own every field.
        if (!value.contains(u';'))
            continue;
        const QChar sep = u';';
        registry.addEntry(textField(value, sep, 1) + textField(value, sep, 2),
                          textField(value, sep, 4), textField(value, sep, 3),
                          shareKindFromStored(textField(value, sep, 5)));
    }
    return true;
}

bool saveShareRegistry(const ShareRegistry &registry, const QString &iniPath)
{
    const auto before = readSettingsFile(iniPath);
    if (!before)
        return false;
    IniDocument doc = IniDocument::fromBytes(*before);
    QList<std::pair<QByteArray, QByteArray>> entries;
    const QList<ShareEntry> &rows = registry.entries();
    for (int i = 0; i < rows.size(); ++i)
        entries.append({keyName(i), storedValue(rows[i])});
    if (holdsExactly(doc, entries))
        return true; // also: no file and nothing to write

    QList<QByteArray> keys;
    for (int i = 0; i < ShareRegistryLimit; ++i)
        keys.append(keyName(i));
    doc.replaceKeys(Section, keys, entries);
    return writeSettingsFile(iniPath, doc.toBytes());
}

} // namespace corvina
