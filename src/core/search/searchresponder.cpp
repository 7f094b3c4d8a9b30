#include "search/searchresponder.h"

#include "common/workerpool.h"
#include "messaging/peerendpoint.h"
#include "messaging/peermessage.h"
#include "messaging/textfields.h"
#include "search/searchpatterns.h"
#include "sharelists/sharelistpacker.h"

#include <QRandomGenerator>

#include <algorithm>

namespace corvina {

bool packSearchMatches(const QString &query, const ShareSnapshot &snapshot,
                       const OwnerIdentity &owner, ShareListPacker &packer)
{
    const SearchPatternList patterns = buildSearchPatterns(query);
    if (patterns.isEmpty())
        return true;
    const bool ownerMatches =
        !owner.computerName.isEmpty() && matchAnyPattern(owner.computerName, patterns);
    OfferedRecordWalk walk(snapshot, owner);
    // Every file of a folder entry shares its comment: match it once.
    const ShareEntrySnapshot *commentEntry = nullptr;
    bool commentMatches = false;
    QByteArray lowered;
    return walk.run([&](const ShareEntrySnapshot &entry, QByteArrayView name) {
        if (&entry != commentEntry) {
            commentEntry = &entry;
            commentMatches = !entry.comment.isEmpty() && matchAnyPattern(entry.comment, patterns);
        }
        if (!ownerMatches && !commentMatches) {
            // Most names hold no capital: they are matched as they are.
            const bool capitals =
                std::any_of(name.begin(), name.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
            if (capitals)
                lowerCp949(name, lowered);
            if (!matchAnyPatternLowered(capitals ? QByteArrayView(lowered) : name, patterns))
                return true;
        }
        const QByteArrayView record = walk.record();
        return record.isEmpty() || packer.appendRecord(record);
    });
}

void runSearchResponder(const QString &askerIp, const QString &datagramText,
                        const ShareSnapshot &snapshot, const OwnerIdentity &owner,
                        const PeerEndpoint &endpoint, WorkerPool &pool)
{
    if (snapshot.isEmpty())
        return;
    if (!pool.sleepFor(int(QRandomGenerator::global()->bounded(SearchAnswerDelayBound))))
        return;
    const QString query = textField(datagramText, u';', 3);
    auto packer = ShareListPacker::forDatagrams(
        [&](const QByteArray &datagram) { endpoint.sendDatagramTo(datagram, askerIp); },
        [&](int ms) { return pool.sleepFor(ms); });
    if (packSearchMatches(query, snapshot, owner, packer))
        packer.finish();
}

QStringList searchAnswer(const QString &query, const ShareSnapshot &snapshot,
                         const OwnerIdentity &owner)
{
    QStringList datagrams;
    ShareListPacker packer([&](const QString &data) { datagrams << data; },
                           [](int) { return true; });
    packSearchMatches(query, snapshot, owner, packer);
    packer.finish();
    return datagrams;
}

} // namespace corvina
