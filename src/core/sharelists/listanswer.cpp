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

ListAnswerCursor::ListAnswerCursor(ShareSnapshot snapshot, OwnerIdentity owner)
    : m_snapshot(snapshot), m_walk(std::move(snapshot), std::move(owner))
{}

QByteArray ListAnswerCursor::next()
{
    if (m_done)
        return {};
    if (!std::exchange(m_looked, true) && !sharesAnyFile(m_snapshot)) {
        m_done = true;
        return wireBytes(composeMessage(QLatin1StringView(Code::NoShare), QString()));
    }
    while (m_walk.next()) {
        const QByteArrayView record = m_walk.record();
        if (!record.isEmpty() && !m_datagrams.add(record))
            return m_datagrams.take();
    }
    m_done = true;
    return m_datagrams.isEmpty() ? QByteArray() : m_datagrams.take();
}

QList<QByteArray> listAnswerDatagrams(const ShareSnapshot &snapshot, const OwnerIdentity &owner)
{
    QList<QByteArray> datagrams;
    ListAnswerCursor cursor(snapshot, owner);
    for (QByteArray d = cursor.next(); !d.isEmpty(); d = cursor.next())
        datagrams.append(d);
    return datagrams;
}

} // namespace corvina
