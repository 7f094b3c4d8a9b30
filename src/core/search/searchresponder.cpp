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

SearchAnswerCursor::SearchAnswerCursor(const QString &query, ShareSnapshot snapshot,
                                       OwnerIdentity owner)
    : m_patterns(buildSearchPatterns(query)),
      m_ownerMatches(!owner.computerName.isEmpty() && !m_patterns.isEmpty() &&
                     matchAnyPattern(owner.computerName, m_patterns)),
      m_walk(std::move(snapshot), std::move(owner))
{
    m_done = m_patterns.isEmpty();
}

bool SearchAnswerCursor::matches()
{
    const ShareEntrySnapshot &entry = m_walk.entry();
    if (&entry != m_commentEntry) {
        m_commentEntry = &entry;
        m_commentMatches = !entry.comment.isEmpty() && matchAnyPattern(entry.comment, m_patterns);
    }
    if (m_ownerMatches || m_commentMatches)
        return true;
    // Most names hold no capital: they are matched as they are.
    const QByteArrayView name = m_walk.name();
    const bool capitals =
        std::any_of(name.begin(), name.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
    if (capitals)
        lowerCp949(name, m_lowered);
    return matchAnyPatternLowered(capitals ? QByteArrayView(m_lowered) : name, m_patterns);
}

QByteArray SearchAnswerCursor::next()
{
    if (m_done)
        return {};
    while (m_walk.next()) {
        if (!matches())
            continue;
        const QByteArrayView record = m_walk.record();
        if (!record.isEmpty() && !m_datagrams.add(record))
            return m_datagrams.take();
    }
    m_done = true;
    return m_datagrams.isEmpty() ? QByteArray() : m_datagrams.take();
}

QList<QByteArray> searchAnswerDatagrams(const QString &query, const ShareSnapshot &snapshot,
                                        const OwnerIdentity &owner)
{
    QList<QByteArray> datagrams;
    SearchAnswerCursor cursor(query, snapshot, owner);
    for (QByteArray d = cursor.next(); !d.isEmpty(); d = cursor.next())
        datagrams.append(d);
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
