#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QObject>

class QSocketNotifier;

namespace corvina {

// Sends one datagram to one computer from a socket connected to it, so that
// what the network says back (nothing listens on that port; the computer
// cannot be reached) comes back to this socket. Answers of the protocol
// itself go to the program's own port, not here.
class UdpProbe : public QObject
{
    Q_OBJECT
public:
    // Refused: nothing listens on that port. Prohibited: a firewall on the
    // way or at the computer refuses it. Unreachable: nobody has the address.
    enum class Failure { None, NoRoute, Refused, Prohibited, Unreachable, Other };

    explicit UdpProbe(QObject *parent = nullptr);
    ~UdpProbe() override;

    // Binds to local (any port), connects to target:port and sends. NoRoute
    // when this computer has no way to that address; Other when the socket
    // could not be made or the send failed.
    Failure send(const QHostAddress &local, const QHostAddress &target, quint16 port,
                 const QByteArray &bytes);
    // The system's error text of the last failure, for the log.
    QString errorText() const { return m_errorText; }
    void close();

Q_SIGNALS:
    // The network's report about the datagram, once at most.
    void failed(corvina::UdpProbe::Failure failure);

private:
    void readErrors();
    Failure fail(int error);

    int m_socket = -1;
    QSocketNotifier *m_notifier = nullptr;
    QString m_errorText;
};

} // namespace corvina
