#pragma once

#include "messaging/dispatchtable.h"
#include "messaging/peerdatagram.h"

#include <QList>
#include <QObject>

#include <array>
#include <functional>

namespace corvina {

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
    // A message inside a broadcast envelope ("@_&F" presence, "@_+B" search),
    // by its inner code. Used while no handler is set for the envelope branch
    // itself.
    void setEnvelopeHandler(const char *innerCode, Handler handler);

    void dispatch(const PeerDatagram &datagram);

private:
    QString m_localIp;
    std::array<Handler, DispatchBranchCount> m_handlers;
    QList<std::pair<QString, Handler>> m_envelopeHandlers;
};

} // namespace corvina
