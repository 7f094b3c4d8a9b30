/*
 * Encodes single records and gathers them into datagrams. appendRecord() fills a buffer and sends
 * it when the next record would not fit; the caller must end with finish(), or the last records
 * stay unsent. Both kinds of packer share this path and differ only in the form sendOutgoing()
 * hands over.
 */
#include "sharelists/sharelistpacker.h"

#include "messaging/cp949codec.h"
#include "messaging/peermessage.h"

namespace corvina {

std::optional<ShareRecordText> shareRecordText(const ShareRecord &record)
{
    const QString *fields[] = {&record.name,  &record.size,    &record.comment, &record.directory,
                               &record.owner, &record.ownerIp, &record.password};
    QString text;
    for (const QString *field : fields) {
        if (field->contains(u';') || field->contains(QChar(0)))
            return std::nullopt;
        // The last field gets its ';' too, so records can be joined as they are and a reader can
        // count seven fields for each.
        text += *field + u';';
    }
    // A name or folder that code page 949 cannot hold could never be asked
    // for again; comments and names of computers are free text and get '?'.
    if (!cp949::encodeStrict(record.name) || !cp949::encodeStrict(record.directory))
        return std::nullopt;
    QByteArray bytes = cp949::encode(text);
    if (bytes.size() > MaxMessageBytes - ShareListSpareBytes)
        return std::nullopt;
    return ShareRecordText{std::move(bytes)};
}

ShareListPacker::ShareListPacker(Send send, Pause pause)
    : ShareListPacker(std::move(send), nullptr, std::move(pause))
{}

ShareListPacker ShareListPacker::forDatagrams(SendDatagram send, Pause pause)
{
    return ShareListPacker(nullptr, std::move(send), std::move(pause));
}

ShareListPacker::ShareListPacker(Send sendText, SendDatagram sendDatagram, Pause pause)
    : m_sendText(std::move(sendText)), m_sendDatagram(std::move(sendDatagram)),
      m_pause(std::move(pause))
{
    m_outgoing.reserve(MaxMessageBytes);
}

bool ShareListPacker::appendRecord(QByteArrayView record)
{
    // With 3900 bytes gathered, a record of 96 fits exactly (4096 with the spare bytes) and one of
    // 97 sends first. A record within the limit of shareRecordText() always fits an empty buffer,
    // so no datagram leaves without records.
    if (m_outgoing.size() + record.size() + ShareListSpareBytes > MaxMessageBytes) {
        sendOutgoing();
        // When this returns false, the record has not been added.
        if (!m_pause(ShareListPauseMs))
            return false;
    }
    m_outgoing += record;
    return true;
}

void ShareListPacker::finish()
{
    if (!m_outgoing.isEmpty())
        sendOutgoing();
}

void ShareListPacker::sendOutgoing()
{
    // Each datagram gets its own end mark and can be read alone. Code, separator and mark take 15
    // bytes of the 100 kept spare.
    m_outgoing += EndOfList;
    if (m_sendDatagram)
        m_sendDatagram(QByteArray(Code::ShareList) + ';' + m_outgoing);
    else
        m_sendText(cp949::decode(m_outgoing));
    ++m_sent;
    m_outgoing.truncate(0); // keeps the buffer for the next one
}

} // namespace corvina
