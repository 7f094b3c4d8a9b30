#pragma once

#include "registry/sharesnapshot.h"
#include "sharelists/offeredfiles.h"

#include <QRunnable>

namespace corvina {

class PeerEndpoint;
class ShareListPacker;
class WorkerPool;

// Packs the record of every offered file; false when a pause was cut short.
bool packShareList(const ShareSnapshot &snapshot, const OwnerIdentity &owner,
                   ShareListPacker &packer);

// Answers one share-list request: "@_+G" datagrams with every offered file,
// spaced by the packing pause, or "@_+N" when nothing is shared.
class ListAnswerJob : public QRunnable
{
public:
    ListAnswerJob(QString askerIp, ShareSnapshot snapshot, OwnerIdentity owner,
                  const PeerEndpoint &endpoint, WorkerPool &pool);
    void run() override;

private:
    QString m_askerIp;
    ShareSnapshot m_snapshot;
    OwnerIdentity m_owner;
    const PeerEndpoint &m_endpoint;
    WorkerPool &m_pool;
};

} // namespace corvina
