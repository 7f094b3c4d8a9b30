#include "messaging/peerdispatcher.h"

#include "messaging/peermessage.h"
#include "messaging/textfields.h"

namespace corvina {

PeerDispatcher::PeerDispatcher(QObject *parent) : QObject(parent) {}

void PeerDispatcher::setHandler(DispatchBranch branch, Handler handler)
{
    m_handlers[size_t(branch)] = std::move(handler);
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
                textField(datagram.text, u';', 2) == QLatin1StringView(Code::SearchRequest))
                return;
        }
        if (const Handler &handler = m_handlers[std::size_t(row.branch)])
            handler(datagram);
        return;
    }
}

} // namespace corvina
