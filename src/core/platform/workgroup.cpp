#include "platform/workgroup.h"

#include "common/asciitext.h"

#include <QFile>
#include <QList>

namespace corvina {

QString workgroupFromSambaConfig(const QString &configText)
{
    bool inGlobal = false;
    QString found;
    const auto lines = QStringView(configText).split(u'\n');
    for (QStringView raw : lines) {
        const QStringView line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(u'#') || line.startsWith(u';'))
            continue;
        if (line.startsWith(u'[')) {
            const qsizetype close = line.indexOf(u']');
            const QStringView section = line.mid(1, close < 0 ? -1 : close - 1).trimmed();
            inGlobal = section.compare(u"global", Qt::CaseInsensitive) == 0;
            continue;
        }
        if (!inGlobal)
            continue;
        const qsizetype eq = line.indexOf(u'=');
        if (eq < 0)
            continue;
        QString key = line.left(eq).toString().simplified().remove(u' ');
        if (key.compare(u"workgroup", Qt::CaseInsensitive) == 0)
            found = line.mid(eq + 1).trimmed().toString();
    }
    return found.isEmpty() ? QString::fromLatin1(NoWorkgroup) : asciiUpper(found);
}

QString GetWorkgroup(const QString &sambaConfigPath)
{
    QFile file(sambaConfigPath);
    if (!file.open(QIODevice::ReadOnly))
        return QString::fromLatin1(NoWorkgroup);
    return workgroupFromSambaConfig(QString::fromUtf8(file.read(1 << 20)));
}

QString sambaConfigPath()
{
    return QStringLiteral("/etc/samba/smb.conf");
}

} // namespace corvina
