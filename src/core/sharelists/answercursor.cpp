#include "sharelists/answercursor.h"

#include "messaging/peermessage.h"
#include "sharelists/sharelistpacker.h"

namespace corvina {

RecordDatagrams::RecordDatagrams()
{
    m_records.reserve(MaxMessageBytes);
}

bool RecordDatagrams::add(QByteArrayView record)
{
    if (!m_records.isEmpty() &&
        m_records.size() + record.size() + ShareListSpareBytes > MaxMessageBytes) {
        m_waiting = record.toByteArray();
        return false;
    }
    m_records += record;
    return true;
}

QByteArray RecordDatagrams::take()
{
    QByteArray datagram;
    datagram.reserve(m_records.size() + 16);
    datagram += QByteArrayView(Code::ShareList);
    datagram += ';';
    datagram += m_records;
    datagram += QByteArrayView(EndOfList);
    m_records.truncate(0);
    m_records += m_waiting;
    m_waiting.clear();
    return datagram;
}

} // namespace corvina
