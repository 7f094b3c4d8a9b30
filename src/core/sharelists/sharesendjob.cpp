#include "sharelists/sharesendjob.h"

#include "common/workerpool.h"
#include "messaging/peerendpoint.h"
#include "sharelists/sharelistpacker.h"

namespace corvina {

bool packShareList(const ShareSnapshot &snapshot, const OwnerIdentity &owner,
                   ShareListPacker &packer)
{
    OfferedRecordWalk walk(snapshot, owner);
    return walk.run([&](const ShareEntrySnapshot &, QByteArrayView) {
        const QByteArrayView record = walk.record();
        return record.isEmpty() || packer.appendRecord(record);
    });
}

ListAnswerJob::ListAnswerJob(QString askerIp, ShareSnapshot snapshot, OwnerIdentity owner,
                             const PeerEndpoint &endpoint, WorkerPool &pool)
    : m_askerIp(std::move(askerIp)), m_snapshot(std::move(snapshot)), m_owner(std::move(owner)),
      m_endpoint(endpoint), m_pool(pool)
{}

void ListAnswerJob::run()
{
    if (!sharesAnyFile(m_snapshot)) {
        m_endpoint.sendMessageTo(QLatin1StringView(Code::NoShare), m_askerIp, QString());
        return;
    }
    auto packer = ShareListPacker::forDatagrams(
        [&](const QByteArray &datagram) { m_endpoint.sendDatagramTo(datagram, m_askerIp); },
        [&](int ms) { return m_pool.sleepFor(ms); });
    const bool completed = packShareList(m_snapshot, m_owner, packer);
    if (completed)
        packer.finish();
}

} // namespace corvina
