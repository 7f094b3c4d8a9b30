#include "platform/furtheraddresses.h"

#include "common/asciitext.h"

namespace corvina {

namespace {

quint32 maskOf(int prefix)
{
    return prefix >= 32 ? 0xffffffffu : ~((1u << (32 - prefix)) - 1);
}

// A decimal number of one to three digits without a leading zero (which
// some readers of addresses take for octal).
std::optional<int> smallNumber(QStringView digits, int max)
{
    if (digits.isEmpty() || digits.size() > 3 || (digits.size() > 1 && digits[0] == u'0'))
        return std::nullopt;
    int value = 0;
    for (QChar c : digits) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
        value = value * 10 + (c.unicode() - u'0');
    }
    if (value > max)
        return std::nullopt;
    return value;
}

std::optional<quint32> dottedQuad(QStringView text)
{
    quint32 address = 0;
    int parts = 0;
    for (QStringView part : text.split(u'.')) {
        const auto octet = smallNumber(part, 255);
        if (!octet || ++parts > 4)
            return std::nullopt;
        address = (address << 8) | quint32(*octet);
    }
    if (parts != 4)
        return std::nullopt;
    return address;
}

FurtherAddressParse refused(FurtherAddressProblem problem, QStringView text)
{
    return {std::nullopt, problem, FurtherAddressTexts::problem(problem, text.toString())};
}

} // namespace

QHostAddress FurtherAddress::target() const
{
    return QHostAddress(address | ~maskOf(prefix));
}

bool FurtherAddress::contains(const QHostAddress &other) const
{
    return other.protocol() == QAbstractSocket::IPv4Protocol &&
           (other.toIPv4Address() & maskOf(prefix)) == (address & maskOf(prefix));
}

bool isWithinReach(const QHostAddress &sender, const QList<LocalNetwork> &ownNetworks,
                   const QList<FurtherAddress> &further)
{
    if (sender.protocol() != QAbstractSocket::IPv4Protocol)
        return false;
    if (sender.isLoopback())
        return true;
    for (const LocalNetwork &network : ownNetworks) {
        if (network.contains(sender))
            return true;
    }
    for (const FurtherAddress &entry : further) {
        if (entry.contains(sender))
            return true;
    }
    return false;
}

QString FurtherAddress::text() const
{
    const QString dotted = QHostAddress(address).toString();
    return isNetwork() ? dotted + u'/' + QString::number(prefix) : dotted;
}

FurtherAddressParse parseFurtherAddress(QStringView text)
{
    const QString trimmed = trimBlanks(text.toString());
    const QStringView whole(trimmed);
    const qsizetype slash = whole.indexOf(u'/');
    const auto address = dottedQuad(slash < 0 ? whole : whole.left(slash));
    const auto prefix = slash < 0 ? std::optional<int>(32) : smallNumber(whole.mid(slash + 1), 32);
    if (!address || !prefix)
        return refused(FurtherAddressProblem::BadFormat, whole);
    if (*prefix < WidestFurtherNetwork)
        return refused(FurtherAddressProblem::TooWide, whole);
    if (*prefix == 31)
        return refused(FurtherAddressProblem::NoBroadcast, whole);
    const quint32 first = *address >> 24;
    if (first == 0 || first == 127 || first >= 224)
        return refused(FurtherAddressProblem::Unsendable, whole);
    FurtherAddress entry{*address & maskOf(*prefix), *prefix};
    return {entry, FurtherAddressProblem::None, {}};
}

QList<QHostAddress> furtherSendTargets(const QList<FurtherAddress> &entries,
                                       const QList<LocalNetwork> &ownNetworks,
                                       const QHostAddress &localAddress)
{
    QList<QHostAddress> targets;
    for (const FurtherAddress &entry : entries) {
        const QHostAddress target = entry.target();
        if (furtherAddressUnused(entry, ownNetworks, localAddress) == FurtherAddressProblem::None &&
            !targets.contains(target))
            targets.append(target);
    }
    return targets;
}

FurtherAddressProblem furtherAddressUnused(const FurtherAddress &entry,
                                           const QList<LocalNetwork> &ownNetworks,
                                           const QHostAddress &localAddress)
{
    const QHostAddress target = entry.target();
    for (const LocalNetwork &own : ownNetworks) {
        if (own.address == target)
            return FurtherAddressProblem::ThisComputer;
    }
    for (const LocalNetwork &own : ownNetworks) {
        if (own.address == localAddress && own.contains(target))
            return FurtherAddressProblem::InsideOwnNetwork;
    }
    return FurtherAddressProblem::None;
}

QString furtherAddressUnusedReason(const FurtherAddress &entry,
                                   const QList<LocalNetwork> &ownNetworks,
                                   const QHostAddress &localAddress)
{
    return FurtherAddressTexts::unusedReason(
        furtherAddressUnused(entry, ownNetworks, localAddress));
}

} // namespace corvina
