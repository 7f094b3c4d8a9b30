#pragma once

#include "diagnostics/checkresult.h"

#include <QCoreApplication>
#include <QStringList>

namespace corvina {

// What the network check tells the user: each finding with its verdict and
// advice. port is the program's UDP port.
class NetworkCheckTexts
{
    Q_DECLARE_TR_FUNCTIONS(NetworkCheckTexts)
public:
    // "정상", "주의" or "문제".
    static QString verdict(CheckResult::Verdict verdict);

    // This computer's receiving.
    static CheckResult ownAnnouncementHeard(quint16 port);
    static CheckResult ownAnnouncementNotHeard(quint16 port);
    static CheckResult receiveSocketClosed(quint16 port);
    static CheckResult quietOnUnknownNetwork();
    static CheckResult noLanAddress(const QString &localIp);
    static CheckResult addressGone(const QString &localIp);

    // One computer asked for its list.
    static CheckResult notOneComputer(const QString &address);
    static CheckResult refusedAddress(const QString &why);
    static CheckResult thisComputersAddress(const QString &address);
    static CheckResult networkAddress(const QString &address);
    static CheckResult noRoute();
    static CheckResult cannotSend(const QString &systemError);
    static CheckResult nobodyListens(quint16 port);
    static CheckResult firewallRefused(quint16 port);
    static CheckResult unreachable();
    static CheckResult notDelivered(const QString &systemError);
    static CheckResult heardButNoAnswer(quint16 port);
    static CheckResult noAnswer(quint16 port);
    static CheckResult answered();
    static CheckResult answeredButSilentHere();
    static CheckResult answeredButSilentBeyondRouter();
    static QString onOwnNetwork(const QString &network, const QString &interfaceName);
    static QString beyondRouter();

    // The file servers' ports and the receive buffer.
    static CheckResult portsFree(const QString &range);
    static CheckResult portsBusy(const QString &range, const QStringList &busy);
    static CheckResult bufferSocketClosed();
    static CheckResult bufferEnough(const QString &size);
    static CheckResult bufferTooSmall(const QString &size, int neededKib, int request);

    // The names of the checks, as the window's rows and the bus give them.
    static QString ownAddressCheck();
    static QString furtherAddressCheck();
    static QString receivingCheck();
    static QString fileServerPortsCheck();
    static QString receiveBufferCheck();
    static QString heardComputerCheck();
    static QString computerCheck(const QString &address);
};

} // namespace corvina
