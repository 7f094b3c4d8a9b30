#pragma once

#include "sharelists/sharerecord.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

namespace corvina {

inline constexpr char EndOfList[] = "#END_LIST#";
// Room kept in every datagram for the code, its separator and the end mark.
inline constexpr int ShareListSpareBytes = 100;
inline constexpr int ShareListPauseMs = 1500;

// The record as it travels: seven fields, each followed by ';', in code
// page 949. Nothing when it cannot travel: a field holding ';' (a field
// boundary for the receiver) or NUL, a name or folder that code page 949
// cannot hold, or a record longer than a datagram's budget of 3996 bytes.
struct ShareRecordText
{
    QByteArray bytes;
};
std::optional<ShareRecordText> shareRecordText(const ShareRecord &record);

// Fills share-list datagrams with whole records. A record that would push
// the datagram past its budget first sends the datagram and pauses.
class ShareListPacker
{
public:
    // The datagram's text after "@_+G;", for readers of text.
    using Send = std::function<void(const QString &data)>;
    // The whole datagram as it travels, "@_+G;" and the end mark included.
    using SendDatagram = std::function<void(const QByteArray &datagram)>;
    using Pause = std::function<bool(int milliseconds)>; // false: stop now

    ShareListPacker(Send send, Pause pause);
    // A packer that hands over whole datagrams, ready for the socket.
    static ShareListPacker forDatagrams(SendDatagram send, Pause pause);

    // False when the pause was cut short: the answer must end.
    bool appendShareRecord(const ShareRecordText &record) { return appendRecord(record.bytes); }
    // A record that travels (see shareRecordText), in code page 949.
    bool appendRecord(QByteArrayView record);
    // Sends what is left, without a pause after it.
    void finish();
    int datagramsSent() const { return m_sent; }

private:
    ShareListPacker(Send sendText, SendDatagram sendDatagram, Pause pause);
    void sendOutgoing();

    Send m_sendText;
    SendDatagram m_sendDatagram;
    Pause m_pause;
    QByteArray m_outgoing; // the records of the datagram being filled
    int m_sent = 0;
};

} // namespace corvina
