#include "registry/sharingnetworks.h"

#include "common/logging.h"
#include "registry/inidocument.h"

namespace corvina {

namespace {

const QByteArray Section = QByteArrayLiteral("SHARING");
const QByteArray EverywhereKey = QByteArrayLiteral("everywhere");

QList<QByteArray> sectionKeys()
{
    QList<QByteArray> keys{EverywhereKey};
    for (int i = 0; i < SharingNetworkLimit; ++i)
        keys.append(QByteArray::number(i));
    return keys;
}

} // namespace

SharingNetworksFile loadSharingNetworks(const QString &iniPath)
{
    SharingNetworksFile result;
    const auto bytes = readSettingsFile(iniPath);
    if (!bytes) {
        result.readable = false;
        return result;
    }
    const IniDocument doc = IniDocument::fromBytes(*bytes);
    if (const auto everywhere = doc.value(Section, EverywhereKey)) {
        result.anyKey = true;
        result.everywhere = *everywhere == "1";
    }
    for (int i = 0; i < SharingNetworkLimit; ++i) {
        const auto value = doc.value(Section, QByteArray::number(i));
        if (!value)
            continue;
        result.anyKey = true;
        const auto identity = NetworkIdentity::fromText(QString::fromLatin1(*value));
        if (identity && !result.networks.contains(*identity))
            result.networks.append(*identity);
    }
    return result;
}

bool saveSharingNetworks(const QList<NetworkIdentity> &networks, bool everywhere,
                         const QString &iniPath)
{
    const auto before = readSettingsFile(iniPath);
    if (!before)
        return false;
    IniDocument doc = IniDocument::fromBytes(*before);
    QList<std::pair<QByteArray, QByteArray>> lines{
        {EverywhereKey, everywhere ? QByteArrayLiteral("1") : QByteArrayLiteral("0")}};
    for (int i = 0; i < networks.size() && i < SharingNetworkLimit; ++i)
        lines.append({QByteArray::number(i), networks[i].text().toLatin1()});
    doc.replaceKeys(Section, sectionKeys(), lines);
    const QByteArray after = doc.toBytes();
    return after == *before || writeSettingsFile(iniPath, after);
}

SharingNetworks::SharingNetworks(QString iniPath, Identify identify, QObject *parent)
    : QObject(parent), m_iniPath(std::move(iniPath)), m_identify(std::move(identify))
{}

void SharingNetworks::load()
{
    const SharingNetworksFile file = loadSharingNetworks(m_iniPath);
    m_readable = file.readable;
    m_networks = file.networks;
    m_everywhere = file.everywhere;
    m_present = m_identify();
    // The first start (or the first of a version that remembers networks)
    // shares where it starts, as it always did.
    if (m_readable && !file.anyKey && m_present.isValid()) {
        m_networks.append(m_present);
        save();
    }
    judge();
}

void SharingNetworks::refresh()
{
    m_present = m_identify();
    // What was remembered without the gateway's hardware address learns it.
    for (NetworkIdentity &known : m_networks) {
        if (known.gatewayHardware.isEmpty() && !m_present.gatewayHardware.isEmpty() &&
            known.sameNetworkAs(m_present)) {
            known.gatewayHardware = m_present.gatewayHardware;
            save();
        }
    }
    judge();
}

void SharingNetworks::judge()
{
    bool shares = m_everywhere || !m_present.isValid();
    for (const NetworkIdentity &known : std::as_const(m_networks))
        shares = shares || known.sameNetworkAs(m_present);
    if (shares == m_sharesHere)
        return;
    m_sharesHere = shares;
    qCDebug(lcRegistry) << (shares ? "sharing on" : "quiet on") << m_present.text();
    Q_EMIT sharingChanged(shares);
}

bool SharingNetworks::allowPresent()
{
    if (!m_present.isValid())
        return true;
    bool known = false;
    for (const NetworkIdentity &n : std::as_const(m_networks))
        known = known || n.sameNetworkAs(m_present);
    if (!known) {
        if (m_networks.size() >= SharingNetworkLimit)
            m_networks.removeFirst(); // the oldest choice makes room
        m_networks.append(m_present);
    }
    const bool saved = save(); // unsaved, it holds for this run
    judge();
    return saved;
}

bool SharingNetworks::setEverywhere(bool everywhere)
{
    m_everywhere = everywhere;
    const bool saved = save();
    judge();
    return saved;
}

bool SharingNetworks::save()
{
    // A settings file that could not be read is never written over.
    if (!m_readable)
        return false;
    return saveSharingNetworks(m_networks, m_everywhere, m_iniPath);
}

} // namespace corvina
