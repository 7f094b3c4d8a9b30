/*
 * Starting at login is switched by the mere presence of one desktop file, and no other state is
 * kept. writeAutostartEntry() creates or replaces the file, removeAutostartEntry() deletes it and
 * isAutostartEnabled() looks for it without reading it. They agree only when given the same
 * configHome.
 */
#include "platform/autostart.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace corvina {

QString autostartEntryPath(const QString &configHome)
{
    return QDir(configHome).filePath(QStringLiteral("autostart/org.example.corvina.desktop"));
}

bool isAutostartEnabled(const QString &configHome)
{
    return QFile::exists(autostartEntryPath(configHome));
}

QString desktopExecArgument(const QString &argument)
{
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`=%");
    // An empty argument needs quotes too, or it would vanish from the command line.
    bool quote = argument.isEmpty();
    for (const QChar c : argument)
        quote |= reserved.contains(c);
    if (!quote)
        return argument;
    // The backslash has to be replaced first, or those added for the other characters would be
    // escaped again. Traced through both passes, a$b becomes a\$b, then a\\$b, and is returned as
    // "a\\$b".
    QString quoted = argument;
    // Inside quotes '"', '`', '$' and '\\' are escaped; '%' is doubled as
    // everywhere in Exec.
    quoted.replace(u'\\', QStringLiteral("\\\\"))
        .replace(u'"', QStringLiteral("\\\""))
        .replace(u'`', QStringLiteral("\\`"))
        .replace(u'$', QStringLiteral("\\$"));
    quoted.replace(u'%', QStringLiteral("%%"));
    // The desktop file's own escape rule applies to the whole value once
    // more: every backslash doubled.
    quoted.replace(u'\\', QStringLiteral("\\\\"));
    return u'"' + quoted + u'"';
}

bool writeAutostartEntry(const QString &configHome, const QString &programPath)
{
    const QString path = autostartEntryPath(configHome);
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    const QString entry =
        QStringLiteral("[Desktop Entry]\n"
                       "Type=Application\n"
                       "Name=Corvina\n") +
        QString::fromUtf16(u"Name[ko]=코르비나\n"
                           u"Comment=Share, search and fetch files and chat with the computers "
                           u"of your LAN\n"
                           u"Comment[ko]=같은 LAN의 컴퓨터들과 파일을 공유하고, 검색하고, 받고, "
                           u"1:1 채팅을 합니다\n") +
        QStringLiteral("Exec=") + desktopExecArgument(programPath) +
        QStringLiteral(" --minimized\n"
                       "Icon=org.example.corvina\n"
                       "Terminal=false\n"
                       "X-GNOME-Autostart-enabled=true\n");
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // The result of write() can be ignored here: QSaveFile remembers the error, commit() then
    // returns false, and an earlier entry stays as it was.
    file.write(entry.toUtf8());
    return file.commit();
}

bool removeAutostartEntry(const QString &configHome)
{
    const QString path = autostartEntryPath(configHome);
    // An entry that is already gone counts as removed.
    return !QFile::exists(path) || QFile::remove(path);
}

} // namespace corvina
