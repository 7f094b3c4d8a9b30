#include "peers/heardlog.h"

#include "messaging/peermessage.h"
#include "messaging/wiremessages.h"

#include <algorithm>

namespace corvina {

namespace {

// Names are shown, never parsed: a peer's overlong text is cut.
constexpr int NameLimit = 64;

} // namespace

// A quarter at once, so that a stream of new addresses costs little per
// datagram.
void HeardLog::forgetOldestQuarter()
{
    QList<qint64> times;
    times.reserve(m_byAddress.size());
    for (const HeardComputer &c : std::as_const(m_byAddress))
        times.append(c.lastHeardMs);
    const auto quarter = times.begin() + times.size() / 4;
    std::nth_element(times.begin(), quarter, times.end());
    const qint64 threshold = *quarter;
    qsizetype toForget = times.size() / 4 + 1;
    for (auto it = m_byAddress.begin(); it != m_byAddress.end() && toForget > 0;) {
        if (it->lastHeardMs <= threshold) {
            it = m_byAddress.erase(it);
            --toForget;
        } else {
            ++it;
        }
    }
}

void HeardLog::note(const PeerDatagram &datagram, qint64 nowMs)
{
    auto it = m_byAddress.find(datagram.sender);
    if (it == m_byAddress.end()) {
        if (m_byAddress.size() >= Limit)
            forgetOldestQuarter();
        it = m_byAddress.insert(datagram.sender, HeardComputer{datagram.sender, {}, {}, 0, -1, 0});
    }
    it->lastHeardMs = nowMs;
    ++it->datagrams;
    if (datagram.code == QByteArrayView(Code::Envelope, 4) &&
        envelopeInnerCode(datagram.text) == QLatin1StringView(Code::Presence)) {
        const PresenceMessage presence = PresenceMessage::parse(datagram.text);
        it->lastAnnouncedMs = nowMs;
        it->workgroup = presence.workgroup.left(NameLimit);
        it->name = presence.computerName.left(NameLimit);
    }
}

QList<HeardComputer> HeardLog::heardSince(qint64 sinceMs) const
{
    QList<HeardComputer> heard;
    for (const HeardComputer &c : m_byAddress) {
        if (c.lastHeardMs >= sinceMs)
            heard.append(c);
    }
    std::sort(heard.begin(), heard.end(), [](const HeardComputer &a, const HeardComputer &b) {
        return a.lastHeardMs != b.lastHeardMs ? a.lastHeardMs > b.lastHeardMs
                                              : a.address < b.address;
    });
    return heard;
}

std::optional<HeardComputer> HeardLog::find(const QString &address) const
{
    const auto it = m_byAddress.constFind(address);
    if (it == m_byAddress.cend())
        return std::nullopt;
    return *it;
}

} // namespace corvina
