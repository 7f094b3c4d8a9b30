#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

class QSocketNotifier;

namespace corvina {

// Tells when this computer's addresses, links or routes may have changed:
// the kernel's routing messages (netlink) where they can be had, at no cost
// while nothing changes; otherwise a look at the interfaces every few
// seconds. Bursts of changes come as one signal.
class AddressWatch : public QObject
{
    Q_OBJECT
public:
    static constexpr int SettleMs = 300;
    static constexpr int PollMs = 3000;

    explicit AddressWatch(QObject *parent = nullptr);
    ~AddressWatch() override;

    bool usesKernelMessages() const { return m_socket >= 0; }

Q_SIGNALS:
    void changed();

private:
    void drain();
    void poll();
    static QString snapshot();

    int m_socket = -1;
    QSocketNotifier *m_notifier = nullptr;
    QTimer m_settle;
    QTimer m_poll;
    QString m_lastSnapshot;
};

} // namespace corvina
