#pragma once

#include "sharelists/sharerecord.h"

#include <QString>

#include <functional>
#include <optional>

namespace corvina {

inline constexpr char EndOfList[] = "#END_LIST#";
// Room kept in every datagram for the code, its separator and the end mark.
inline constexpr int ShareListSpareBytes = 100;
inline constexpr int ShareListPauseMs = 1500;

// The record as it travels: seven fields, each followed by ';'. Nothing when
// it cannot travel: a field holding ';' (a field boundary for the receiver),
// a name or folder that code page 949 cannot hold, or a record longer than a
// datagram's budget of 3996 bytes.
struct ShareRecordText
{
    QString text;
    qsizetype bytes = 0; // its length in code page 949
};
std::optional<ShareRecordText> shareRecordText(const ShareRecord &record);

// Fills share-list datagrams with whole records. A record that would push
// the datagram past its budget first sends the datagram and pauses.
class ShareListPacker
{
public:
    using Send = std::function<void(const QString &data)>; // data after "@_+G;"
    using Pause = std::function<bool(int milliseconds)>;   // false: stop now

    ShareListPacker(Send send, Pause pause);

    // False when the pause was cut short: the answer must end.
    bool appendShareRecord(const ShareRecordText &record);
    // Sends what is left, without a pause after it.
    void finish();
    int datagramsSent() const { return m_sent; }

private:
    Send m_send;
    Pause m_pause;
    QString m_outgoing;
    qsizetype m_outgoingBytes = 0;
    int m_sent = 0;
};

} // namespace corvina
