#include "privatebus.h"

#include <QTest>

using namespace Qt::StringLiterals;

PrivateBus::~PrivateBus()
{
    m_daemon.kill();
    m_daemon.waitForFinished();
}

bool PrivateBus::start()
{
    m_daemon.start(u"dbus-daemon"_s,
                   {u"--session"_s, u"--print-address"_s, u"--nofork"_s, u"--nopidfile"_s});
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
