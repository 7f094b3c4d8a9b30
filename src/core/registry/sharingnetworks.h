#pragma once

#include "platform/networkidentity.h"

#include <QElapsedTimer>
#include <QHash>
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
// until the user allows that network, or every network. The first network
// it finds itself on while no choice was ever made is remembered by itself.
// A computer without a LAN address (loopback only) has nothing to keep
// quiet about.
class SharingNetworks : public QObject
{
    Q_OBJECT
public:
    // The network an address of this computer is on.
    using Identify = std::function<NetworkIdentity(const QHostAddress &localAddress)>;
    // This computer's address now (where it announces itself).
    using PresentAddress = std::function<QHostAddress()>;
    // How long a look at a network holds for the requests that follow.
    static constexpr qint64 LookAgainAfterMs = 2000;

    SharingNetworks(QString iniPath, PresentAddress presentAddress, Identify identify,
                    QObject *parent = nullptr);

    // Reads the remembered networks and looks at the present one; a
    // settings file that holds no choice yet remembers the present network.
    void load();
    // Looks at the present network again (the address changed, or time
    // passed: the gateway's hardware address may be known by now).
    void refresh();

    bool sharesHere() const { return m_sharesHere; }
    // Whether a request from sender may be answered: it came from a network
    // this computer shares on. A sender on the network of another card of
    // this computer (a café's Wi-Fi beside the office cable) is judged by
    // that network; every other sender by the present one.
    bool sharesWith(const QHostAddress &sender, const QList<LocalNetwork> &ownNetworks);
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
    bool isRemembered(const NetworkIdentity &identity) const;

    QString m_iniPath;
    PresentAddress m_presentAddress;
    Identify m_identify;
    bool m_choiceMade = false;
    QElapsedTimer m_presentAge;
    struct Look
    {
        NetworkIdentity identity;
        QElapsedTimer age;
    };
    QHash<QString, Look> m_otherNetworks; // by the address of this computer there
    QList<NetworkIdentity> m_networks;
    bool m_everywhere = false;
    bool m_readable = true;
    NetworkIdentity m_present;
    bool m_sharesHere = true;
};

} // namespace corvina
