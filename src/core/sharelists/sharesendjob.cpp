#include "sharelists/sharesendjob.h"

#include "common/workerpool.h"
#include "messaging/peerendpoint.h"
#include "sharelists/sharelistpacker.h"

namespace corvina {

ListAnswerJob::ListAnswerJob(QString askerIp, ShareSnapshot snapshot, OwnerIdentity owner,
                             const PeerEndpoint &endpoint, WorkerPool &pool)
    : m_askerIp(std::move(askerIp)), m_snapshot(std::move(snapshot)), m_owner(std::move(owner)),
      m_endpoint(endpoint), m_pool(pool)
{}

void ListAnswerJob::run()
{
    const QString shareList = QLatin1StringView(Code::ShareList);
    if (!sharesAnyFile(m_snapshot)) {
        m_endpoint.sendMessageTo(QLatin1StringView(Code::NoShare), m_askerIp, QString());
        return;
    }
    ShareRecordFactory records(m_owner);
    ShareListPacker packer(
        [&](const QString &data) { m_endpoint.sendMessageTo(shareList, m_askerIp, data); },
        [&](int ms) { return m_pool.sleepFor(ms); });
    const bool completed = forEachOfferedFile(m_snapshot, [&](const OfferedFile &file) {
        const auto text = shareRecordText(records.record(file));
        return !text || packer.appendShareRecord(*text);
    });
    if (completed)
        packer.finish();
}

} // namespace corvina
