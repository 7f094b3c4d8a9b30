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
        text += *field + u';';
    }
    // A name or folder that code page 949 cannot hold could never be asked
    // for again; comments and names of computers are free text and get '?'.
    if (!cp949::encodeStrict(record.name) || !cp949::encodeStrict(record.directory))
        return std::nullopt;
    const qsizetype bytes = cp949::byteLength(text);
    if (bytes > MaxMessageBytes - ShareListSpareBytes)
        return std::nullopt;
    return ShareRecordText{text, bytes};
}

ShareListPacker::ShareListPacker(Send send, Pause pause)
    : m_send(std::move(send)), m_pause(std::move(pause))
{}

bool ShareListPacker::appendShareRecord(const ShareRecordText &record)
{
    if (m_outgoingBytes + record.bytes + ShareListSpareBytes > MaxMessageBytes) {
        m_send(m_outgoing + QLatin1StringView(EndOfList));
        ++m_sent;
        m_outgoing.clear();
        m_outgoingBytes = 0;
        if (!m_pause(ShareListPauseMs))
            return false;
    }
    m_outgoing += record.text;
    m_outgoingBytes += record.bytes;
    return true;
}

void ShareListPacker::finish()
{
    if (m_outgoing.isEmpty())
        return;
    m_send(m_outgoing + QLatin1StringView(EndOfList));
    ++m_sent;
    m_outgoing.clear();
    m_outgoingBytes = 0;
}

} // namespace corvina
