#pragma once

#include "peerdatagram.h"

#include <QObject>

#include <array>
#include <functional>

namespace corvina {

// The branches of the dispatch table, in the order their codes are compared.
enum class DispatchBranch {
    Envelope,       // "@_&#"
    ShareList,      // "@_+G"
    ListRequest,    // "@_+L"
    NoShare,        // "@_+N"
    FileRequest,    // "@_+S"
    RefuseNoFile,   // "@_+O"
    RefuseNoServer, // "@_+V"
    RefuseBusy,     // "@_+M"
    Granted,        // "@_+I"
    ResumeRequest,  // "@_+R"
    ServerStarted,  // "@_+K"
    ChatRequest,    // "@_*J"
    ChatAccept,     // "@_*T"
    ChatRefuse,     // "@_*C"
    ChatWithdraw,   // "@_*V"
    ChatLine,       // "@_*I"
    ChatEnd,        // "@_*X"
};
inline constexpr int DispatchBranchCount = 17;

const char *dispatchCode(DispatchBranch branch);

// Routes each received datagram to the handler its subsystem registered.
// A code without a handler is ignored like an unknown code.
class PeerDispatcher : public QObject
{
    Q_OBJECT
public:
    using Handler = std::function<void(const PeerDatagram &)>;

    explicit PeerDispatcher(QObject *parent = nullptr);

    // The own address, for the self-filters of branches 1 and 3.
    void setLocalIp(const QString &localIp) { m_localIp = localIp; }
    void setHandler(DispatchBranch branch, Handler handler);

    void WMPeerSocket(const PeerDatagram &datagram);

private:
    QString m_localIp;
    std::array<Handler, DispatchBranchCount> m_handlers;
};

} // namespace corvina
