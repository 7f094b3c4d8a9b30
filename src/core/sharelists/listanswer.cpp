/*
 * Turns a snapshot into the datagrams of a list answer: the walk builds each record, the packer
 * joins them, and the finished datagrams are collected in a list. The cache wraps this and hands
 * the same list to later askers.
 */
#include "sharelists/listanswer.h"

#include "messaging/peermessage.h"
#include "sharelists/sharelistpacker.h"

namespace corvina {

bool packShareList(const ShareSnapshot &snapshot, const OwnerIdentity &owner,
                   ShareListPacker &packer)
{
    OfferedRecordWalk walk(snapshot, owner);
    return walk.run([&](const ShareEntrySnapshot &, QByteArrayView) {
        const QByteArrayView record = walk.record();
        // A record that cannot travel is skipped and the walk goes on; only the packer's false
        // ends it.
        return record.isEmpty() || packer.appendRecord(record);
    });
}

QList<QByteArray> listAnswerDatagrams(const ShareSnapshot &snapshot, const OwnerIdentity &owner)
{
    if (!sharesAnyFile(snapshot))
        return {wireBytes(composeMessage(QLatin1StringView(Code::NoShare), QString()))};
    QList<QByteArray> datagrams;
    // The pause returns at once, since the datagrams are only collected here.
    auto packer = ShareListPacker::forDatagrams(
        [&datagrams](const QByteArray &datagram) { datagrams.append(datagram); },
        [](int) { return true; });
    if (packShareList(snapshot, owner, packer))
        packer.finish();
    return datagrams;
}

QList<QByteArray> ListAnswerCache::answer(const ShareSnapshot &snapshot, const OwnerIdentity &owner,
                                          quint64 generation)
{
    // Held while the answer is made, so askers arriving meanwhile wait and then take the result
    // instead of walking the folders too.
    QMutexLocker lock(&m_mutex);
    // m_valid comes first because m_made has no meaning before its first start. The snapshot
    // itself is not compared: generation stands for it.
    if (!m_valid || m_generation != generation || m_computerName != owner.computerName ||
        m_localIp != owner.localIp || m_made.elapsed() > KeepMs) {
        m_datagrams = listAnswerDatagrams(snapshot, owner);
        m_valid = true;
        m_generation = generation;
        m_computerName = owner.computerName;
        m_localIp = owner.localIp;
        m_made.start();
    }
    return m_datagrams;
}

} // namespace corvina
