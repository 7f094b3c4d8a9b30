#pragma once

#include "registry/sharesnapshot.h"
#include "search/searchpatterns.h"
#include "sharelists/answercursor.h"
#include "sharelists/answerwait.h"
#include "sharelists/offeredfiles.h"

#include <QString>

namespace corvina {

class ShareListPacker;

// The answer delay is drawn below (answer wait - 2000) ms, spreading the
// answers of many computers over the asker's wait.
inline constexpr int SearchAnswerDelayBound = AnswerWaitMs - 2000;

// The answer to one search request, made as it goes: every offered file
// whose name, else its comment, else this computer's name matches the
// query, as share-list datagrams. None when nothing matches or nothing is
// shared. The scheduler of answers sends them after a random delay below
// SearchAnswerDelayBound, spaced by the packing pause.
class SearchAnswerCursor : public AnswerCursor
{
public:
    SearchAnswerCursor(const QString &query, ShareSnapshot snapshot, OwnerIdentity owner);
    QByteArray next() override;

private:
    bool matches();

    SearchPatternList m_patterns;
    bool m_ownerMatches = false;
    OfferedRecordWalk m_walk;
    RecordDatagrams m_datagrams;
    // Every file of a folder entry shares its comment: it is matched once.
    const ShareEntrySnapshot *m_commentEntry = nullptr;
    bool m_commentMatches = false;
    QByteArray m_lowered;
    bool m_done = false;
};

// Every datagram of the search answer at once, for tests and benchmarks.
QList<QByteArray> searchAnswerDatagrams(const QString &query, const ShareSnapshot &snapshot,
                                        const OwnerIdentity &owner);

// Packs the records of the files that match the query; false when a pause
// was cut short.
bool packSearchMatches(const QString &query, const ShareSnapshot &snapshot,
                       const OwnerIdentity &owner, ShareListPacker &packer);

// The records of the matching files, packed as datagrams; for tests and
// benchmarks without the delay or a socket.
QStringList searchAnswer(const QString &query, const ShareSnapshot &snapshot,
                         const OwnerIdentity &owner);

} // namespace corvina
