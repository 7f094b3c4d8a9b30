#include "privatebus.h"

#include <QFile>
#include <QTest>

using namespace Qt::StringLiterals;

PrivateBus::~PrivateBus()
{
    m_daemon.kill();
    m_daemon.waitForFinished();
}

bool PrivateBus::start(const QString &serviceFolder)
{
    // A session bus of its own rules: no service folder but the one given,
    // so that no program installed on this computer is ever started by it.
    QFile config(m_folder.filePath(u"session.conf"_s));
    if (!config.open(QIODevice::WriteOnly))
        return false;
    config.write("<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration "
                 "1.0//EN\" \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                 "<busconfig><type>session</type><listen>unix:tmpdir=/tmp</listen>"
                 "<auth>EXTERNAL</auth>");
    if (!serviceFolder.isEmpty())
        config.write("<servicedir>" + serviceFolder.toUtf8() + "</servicedir>");
    config.write("<policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
                 "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n");
    config.close();
    m_daemon.start(u"dbus-daemon"_s, {u"--config-file="_s + config.fileName(), u"--print-address"_s,
                                      u"--nofork"_s, u"--nopidfile"_s});
    if (!m_daemon.waitForStarted(5000)) {
        if (qEnvironmentVariable("CI") == u"true")
            QTest::qFail("no dbus-daemon", __FILE__, __LINE__);
        else
            QTest::qSkip("no dbus-daemon here", __FILE__, __LINE__);
        return false;
    }
    if (!m_daemon.waitForReadyRead(5000)) {
        QTest::qFail("dbus-daemon told no address", __FILE__, __LINE__);
        return false;
    }
    m_address = QString::fromLocal8Bit(m_daemon.readLine()).trimmed();
    return true;
}
