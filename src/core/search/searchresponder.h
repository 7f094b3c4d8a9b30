#pragma once

#include "registry/sharesnapshot.h"
#include "sharelists/answerwait.h"
#include "sharelists/offeredfiles.h"

#include <QString>

namespace corvina {

class PeerEndpoint;
class ShareListPacker;
class WorkerPool;

// The answer delay is drawn below (answer wait - 2000) ms, spreading the
// answers of many computers over the asker's wait.
inline constexpr int SearchAnswerDelayBound = AnswerWaitMs - 2000;

// Answers one search request on a worker thread: after a random delay, every
// offered file whose name, else its comment, else this computer's name
// matches the query goes back as share-list datagrams. Silent when nothing
// matches or nothing is shared.
void runSearchResponder(const QString &askerIp, const QString &datagramText,
                        const ShareSnapshot &snapshot, const OwnerIdentity &owner,
                        const PeerEndpoint &endpoint, WorkerPool &pool);

// Packs the records of the files that match the query; false when a pause
// was cut short.
bool packSearchMatches(const QString &query, const ShareSnapshot &snapshot,
                       const OwnerIdentity &owner, ShareListPacker &packer);

// The records of the matching files, packed as datagrams; for tests and
// benchmarks without the delay or a socket.
QStringList searchAnswer(const QString &query, const ShareSnapshot &snapshot,
                         const OwnerIdentity &owner);

} // namespace corvina
