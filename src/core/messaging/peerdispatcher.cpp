#include "messaging/peerdispatcher.h"

#include "messaging/peermessage.h"
#include "messaging/wiremessages.h"

namespace corvina {

PeerDispatcher::PeerDispatcher(QObject *parent) : QObject(parent) {}

void PeerDispatcher::setHandler(DispatchBranch branch, Handler handler)
{
    m_handlers[size_t(branch)] = std::move(handler);
}

void PeerDispatcher::setEnvelopeHandler(const char *innerCode, Handler handler)
{
    const QString code = QLatin1StringView(innerCode);
    m_envelopeHandlers.removeIf([&](const auto &entry) { return entry.first == code; });
    m_envelopeHandlers.append({code, std::move(handler)});
}

void PeerDispatcher::dispatch(const PeerDatagram &datagram)
{
    for (const DispatchRow &row : DispatchTable) {
        if (datagram.code != QByteArrayView(row.code, 4))
            continue;
        // A computer never answers its own search or its own list request;
        // its own presence announcement is taken like any other.
        if (datagram.sender == m_localIp) {
            if (row.selfFilter == SelfFilter::OwnRequest)
                return;
            if (row.selfFilter == SelfFilter::OwnSearch &&
                envelopeInnerCode(datagram.text) == QLatin1StringView(Code::SearchRequest))
                return;
        }
        if (const Handler &handler = m_handlers[std::size_t(row.branch)]) {
            handler(datagram);
        } else if (row.branch == DispatchBranch::Envelope) {
            const QString inner = envelopeInnerCode(datagram.text);
            for (const auto &[code, handler] : m_envelopeHandlers) {
                if (code == inner)
                    return handler(datagram);
            }
        }
        return;
    }
}

} // namespace corvina
