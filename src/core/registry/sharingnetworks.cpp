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

SharingNetworks::SharingNetworks(QString iniPath, PresentAddress presentAddress, Identify identify,
                                 QObject *parent)
    : QObject(parent), m_iniPath(std::move(iniPath)), m_presentAddress(std::move(presentAddress)),
      m_identify(std::move(identify))
{}

void SharingNetworks::load()
{
    const SharingNetworksFile file = loadSharingNetworks(m_iniPath);
    m_readable = file.readable;
    m_networks = file.networks;
    m_everywhere = file.everywhere;
    m_choiceMade = file.anyKey;
    refresh();
}

void SharingNetworks::refresh()
{
    m_present = m_identify(m_presentAddress());
    m_presentAge.start();
    // The first start (or the first of a version that remembers networks)
    // shares where it finds itself, as it always did, even when the network
    // came up after the program.
    if (!m_choiceMade && m_readable && m_present.isValid()) {
        m_networks.append(m_present);
        m_choiceMade = true; // held for this run, saved or not
        save();
    }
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

bool SharingNetworks::isRemembered(const NetworkIdentity &identity) const
{
    for (const NetworkIdentity &known : m_networks) {
        if (known.sameNetworkAs(identity))
            return true;
    }
    return false;
}

bool SharingNetworks::sharesWith(const QHostAddress &sender, const QList<LocalNetwork> &ownNetworks)
{
    if (m_everywhere)
        return true;
    const QHostAddress present = m_presentAddress();
    for (const LocalNetwork &network : ownNetworks) {
        if (!network.contains(sender) || network.address == present)
            continue;
        Look &look = m_otherNetworks[network.address.toString()];
        if (!look.age.isValid() || look.age.elapsed() > LookAgainAfterMs) {
            look.identity = m_identify(network.address);
            look.age.start();
        }
        return !look.identity.isValid() || isRemembered(look.identity);
    }
    // Another router on the same addresses is found soon, not a cycle later.
    if (!m_presentAge.isValid() || m_presentAge.elapsed() > LookAgainAfterMs)
        refresh();
    return m_sharesHere;
}

void SharingNetworks::judge()
{
    const bool shares = m_everywhere || !m_present.isValid() || isRemembered(m_present);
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
    if (!isRemembered(m_present)) {
        if (m_networks.size() >= SharingNetworkLimit)
            m_networks.removeFirst(); // the oldest choice makes room
        m_networks.append(m_present);
    }
    m_choiceMade = true;
    const bool saved = save(); // unsaved, it holds for this run
    judge();
    return saved;
}

bool SharingNetworks::setEverywhere(bool everywhere)
{
    m_everywhere = everywhere;
    m_choiceMade = true;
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
