#include "search/searchresponder.h"

#include "common/workerpool.h"
#include "messaging/peerendpoint.h"
#include "messaging/peermessage.h"
#include "messaging/textfields.h"
#include "search/searchpatterns.h"
#include "sharelists/sharelistpacker.h"

#include <QRandomGenerator>

namespace corvina {

namespace {

// Packs the matching files of a snapshot; false when a pause was cut short.
bool packMatches(const QString &query, const ShareSnapshot &snapshot, const OwnerIdentity &owner,
                 ShareListPacker &packer)
{
    const SearchPatternList patterns = buildSearchPatterns(query);
    if (patterns.isEmpty())
        return true;
    const bool ownerMatches =
        !owner.computerName.isEmpty() && matchAnyPattern(owner.computerName, patterns);
    ShareRecordFactory records(owner);
    // Every file of a folder entry shares its comment: match it once.
    const ShareEntrySnapshot *commentEntry = nullptr;
    bool commentMatches = false;
    return forEachOfferedFile(snapshot, [&](const OfferedFile &file) {
        if (file.entry != commentEntry) {
            commentEntry = file.entry;
            const QString &comment = file.entry->comment;
            commentMatches = !comment.isEmpty() && matchAnyPattern(comment, patterns);
        }
        const bool match = matchAnyPattern(file.name, patterns) || commentMatches || ownerMatches;
        if (!match)
            return true;
        const auto text = shareRecordText(records.record(file));
        return !text || packer.appendShareRecord(*text);
    });
}

} // namespace

void runSearchResponder(const QString &askerIp, const QString &datagramText,
                        const ShareSnapshot &snapshot, const OwnerIdentity &owner,
                        const PeerEndpoint &endpoint, WorkerPool &pool)
{
    if (snapshot.isEmpty())
        return;
    if (!pool.sleepFor(int(QRandomGenerator::global()->bounded(SearchAnswerDelayBound))))
        return;
    const QString query = textField(datagramText, u';', 3);
    const QString shareList = QLatin1StringView(Code::ShareList);
    ShareListPacker packer(
        [&](const QString &data) { endpoint.sendMessageTo(shareList, askerIp, data); },
        [&](int ms) { return pool.sleepFor(ms); });
    if (packMatches(query, snapshot, owner, packer))
        packer.finish();
}

QStringList searchAnswer(const QString &query, const ShareSnapshot &snapshot,
                         const OwnerIdentity &owner)
{
    QStringList datagrams;
    ShareListPacker packer([&](const QString &data) { datagrams << data; },
                           [](int) { return true; });
    packMatches(query, snapshot, owner, packer);
    packer.finish();
    return datagrams;
}

} // namespace corvina
