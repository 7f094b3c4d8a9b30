#pragma once

#include "platform/networkidentity.h"

#include <QList>
#include <QObject>
#include <QString>

#include <functional>

namespace corvina {

// Section "SHARING" of the settings file: "everywhere=1" to share on every
// network, and keys "0" to "63", one remembered network each (its
// NetworkIdentity text).
struct SharingNetworksFile
{
    QList<NetworkIdentity> networks;
    bool everywhere = false;
    bool anyKey = false;  // the section holds anything: the choice was made
    bool readable = true; // false: the file exists but cannot be read
};

inline constexpr int SharingNetworkLimit = 64;

SharingNetworksFile loadSharingNetworks(const QString &iniPath);
// False when the file could not be read or written.
bool saveSharingNetworks(const QList<NetworkIdentity> &networks, bool everywhere,
                         const QString &iniPath);

// The networks this computer shares on. On a network it has never shared on
// (a café's, a hotel's) it stays quiet: no announcement and no answer,
// until the user allows that network, or every network. The network of the
// first start is remembered by itself. A computer without a LAN address
// (loopback only) has nothing to keep quiet about.
class SharingNetworks : public QObject
{
    Q_OBJECT
public:
    using Identify = std::function<NetworkIdentity()>;

    SharingNetworks(QString iniPath, Identify identify, QObject *parent = nullptr);

    // Reads the remembered networks and looks at the present one; a
    // settings file that holds no choice yet remembers the present network.
    void load();
    // Looks at the present network again (the address changed, or time
    // passed: the gateway's hardware address may be known by now).
    void refresh();

    bool sharesHere() const { return m_sharesHere; }
    bool everywhere() const { return m_everywhere; }
    const NetworkIdentity &present() const { return m_present; }
    const QList<NetworkIdentity> &remembered() const { return m_networks; }

    // Remembers the present network; false when that could not be saved
    // (this run shares on it all the same).
    bool allowPresent();
    // Shares on every network, or only on the remembered ones.
    bool setEverywhere(bool everywhere);

Q_SIGNALS:
    // Sharing here started or stopped (the network changed, or a choice).
    void sharingChanged(bool sharesHere);

private:
    void judge();
    bool save();

    QString m_iniPath;
    Identify m_identify;
    QList<NetworkIdentity> m_networks;
    bool m_everywhere = false;
    bool m_readable = true;
    NetworkIdentity m_present;
    bool m_sharesHere = true;
};

} // namespace corvina
