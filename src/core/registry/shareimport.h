#pragma once

#include <QString>

#include <optional>

namespace corvina {

class DiskShares;
class ShareRegistry;
enum class AddShareResult;

// A share's network name split as the import reads it: "\\" SERVER "\"
// SHARE ["\" TAIL]. Nothing for a name of 3 characters or fewer, one that
// does not begin with "\\", or one without a "\" after a non-empty server.
struct UncParts
{
    QString server;
    QString share;
    QString tail;
};
std::optional<UncParts> splitUnc(const QString &remoteName);

// Registers one share of this computer (its server name compared with
// computerName, letters A to Z in any case) as a folder entry: its local
// folder (with the tail below it), its remark as the comment, no password.
// False when it was not added; outcome, when given, tells why when the
// registry refused it.
bool importShareByUnc(const QString &remoteName, const QString &computerName, DiskShares &shares,
                      ShareRegistry &registry, AddShareResult *outcome = nullptr);

struct ShareImportResult
{
    int added = 0;
    bool full = false;      // some share was left out because the registry is full
    QString unreadableFile; // the system's share configuration could not be read
};

// Every disk share this computer publishes; the folders that are already
// registered or are gone are not added (and not counted).
ShareImportResult importSambaShares(DiskShares &shares, const QString &computerName,
                                    ShareRegistry &registry);

} // namespace corvina
