#include "search/searchresponder.h"

#include "messaging/peermessage.h"
#include "messaging/textfields.h"
#include "search/searchpatterns.h"
#include "sharelists/sharelistpacker.h"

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

QList<QByteArray> searchAnswerDatagrams(const QString &query, const ShareSnapshot &snapshot,
                                        const OwnerIdentity &owner)
{
    QList<QByteArray> datagrams;
    if (snapshot.isEmpty())
        return datagrams;
    auto packer = ShareListPacker::forDatagrams(
        [&datagrams](const QByteArray &datagram) { datagrams.append(datagram); },
        [](int) { return true; });
    if (packSearchMatches(query, snapshot, owner, packer))
        packer.finish();
    return datagrams;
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
