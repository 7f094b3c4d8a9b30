#pragma once

#include <QProcess>
#include <QString>

// A session bus of the test's own: a dbus-daemon that ends with this object.
class PrivateBus
{
public:
    ~PrivateBus();
    // False when there is no daemon here: the test is then skipped (failed
    // in CI, which must have one) and must return at once.
    bool start();
    QString address() const { return m_address; }

private:
    QProcess m_daemon;
    QString m_address;
};
