#include "platform/workgroup.h"

#include "common/asciitext.h"
#include "platform/sambaconfig.h"

namespace corvina {

namespace {

QString workgroupOf(const SambaConfig &config)
{
    const SambaSection *global = config.section(QStringLiteral("global"));
    const QString found = global ? global->value(QStringLiteral("workgroup")) : QString();
    return found.isEmpty() ? QString::fromLatin1(NoWorkgroup) : asciiUpper(found);
}

} // namespace

QString workgroupFromSambaConfig(const QString &configText)
{
    return workgroupOf(parseSambaConfig(configText));
}

QString readWorkgroup(const QString &sambaConfigPath)
{
    return workgroupOf(readSambaConfig(sambaConfigPath));
}

QString sambaConfigPath()
{
    return QStringLiteral("/etc/samba/smb.conf");
}

} // namespace corvina
