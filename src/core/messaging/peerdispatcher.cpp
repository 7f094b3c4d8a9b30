#include "peerdispatcher.h"

#include "peermessage.h"
#include "textfields.h"

namespace corvina {

namespace {

constexpr std::array<const char *, DispatchBranchCount> Codes = {
    Code::Envelope,     Code::ShareList,      Code::ListRequest,   Code::NoShare,
    Code::FileRequest,  Code::RefuseNoFile,   Code::RefuseNoServer, Code::RefuseBusy,
    Code::Granted,      Code::ResumeRequest,  Code::ServerStarted, Code::ChatRequest,
    Code::ChatAccept,   Code::ChatRefuse,     Code::ChatWithdraw,  Code::ChatLine,
    Code::ChatEnd,
};

} // namespace

const char *dispatchCode(DispatchBranch branch)
{
    return Codes[size_t(branch)];
}

PeerDispatcher::PeerDispatcher(QObject *parent) : QObject(parent) {}

void PeerDispatcher::setHandler(DispatchBranch branch, Handler handler)
{
    m_handlers[size_t(branch)] = std::move(handler);
}

void PeerDispatcher::WMPeerSocket(const PeerDatagram &datagram)
{
    for (size_t i = 0; i < Codes.size(); ++i) {
        if (datagram.code != QByteArrayView(Codes[i], 4))
            continue;
        const auto branch = DispatchBranch(i);
        // A computer never answers its own search or its own list request;
        // its own presence announcement is taken like any other.
        if (datagram.sender == m_localIp) {
            if (branch == DispatchBranch::ListRequest)
                return;
            if (branch == DispatchBranch::Envelope
                && GetField(datagram.text, u';', 2) == QLatin1StringView(Code::SearchRequest))
                return;
        }
        if (m_handlers[i])
            m_handlers[i](datagram);
        return;
    }
}

} // namespace corvina
