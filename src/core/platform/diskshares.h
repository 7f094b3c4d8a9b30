#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace corvina {

// The disk shares this computer publishes to the network by other means,
// as the system lists them: each one's network name ("\\SERVER\share",
// possibly with a further path) and, asked by share name, its local folder
// and remark. Printers are never listed. One implementation a platform.
class DiskShares
{
public:
    struct Listing
    {
        QStringList remoteNames;
        // A configuration that exists but cannot be read: nothing is listed.
        QString unreadableFile;
    };
    struct ShareInfo
    {
        QString path;
        QString remark;
    };

    virtual ~DiskShares() = default;
    virtual Listing enumerate() = 0;
    // The share name compares without letter case.
    virtual std::optional<ShareInfo> shareLocalPath(const QString &shareName) = 0;
};

// Samba's shares: the share sections of smb.conf (includes followed) and
// the user shares in "usershare path" (/var/lib/samba/usershares unless
// smb.conf says otherwise). Left out: [global], [homes], [printers],
// printers ("printable" or "print ok"), shares that are not available,
// hidden shares (a name ending in '$', or "browseable = no") and paths with substitutions ('%').
// No smb.conf: no shares.
class SambaShares : public DiskShares
{
public:
    SambaShares(QString configPath, QString computerName);

    Listing enumerate() override;
    std::optional<ShareInfo> shareLocalPath(const QString &shareName) override;

    static constexpr char DefaultUsersharePath[] = "/var/lib/samba/usershares";

private:
    struct Share
    {
        QString name;
        ShareInfo info;
    };
    QList<Share> read(QString *unreadable) const;

    QString m_configPath;
    QString m_computerName;
    QList<Share> m_shares; // as the last enumeration read them
};

} // namespace corvina
