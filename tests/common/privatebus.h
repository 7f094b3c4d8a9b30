#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

// A session bus of the test's own: a dbus-daemon that ends with this object.
class PrivateBus
{
public:
    ~PrivateBus();
    // False when there is no daemon here: the test is then skipped (failed
    // in CI, which must have one) and must return at once.
    // serviceFolder: where the bus finds the programs it starts on demand
    // (none when empty).
    bool start(const QString &serviceFolder = {});
    QString address() const { return m_address; }

private:
    QTemporaryDir m_folder;
    QProcess m_daemon;
    QString m_address;
};
