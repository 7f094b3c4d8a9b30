#pragma once

#include "registry/sharesnapshot.h"
#include "sharelists/answercursor.h"
#include "sharelists/offeredfiles.h"

#include <QByteArray>
#include <QList>

namespace corvina {

class ShareListPacker;

// Packs the record of every offered file; false when a pause was cut short.
bool packShareList(const ShareSnapshot &snapshot, const OwnerIdentity &owner,
                   ShareListPacker &packer);

// The answer to one share-list request, made as it goes: "@_+G" datagrams
// with every offered file, or "@_+N" when nothing is shared; nothing at
// all when the shared folders emptied between the look and the walk.
class ListAnswerCursor : public AnswerCursor
{
public:
    ListAnswerCursor(ShareSnapshot snapshot, OwnerIdentity owner);
    QByteArray next() override;

private:
    ShareSnapshot m_snapshot;
    OfferedRecordWalk m_walk;
    RecordDatagrams m_datagrams;
    bool m_looked = false;
    bool m_done = false;
};

// Every datagram of the list answer at once, for tests and benchmarks.
QList<QByteArray> listAnswerDatagrams(const ShareSnapshot &snapshot, const OwnerIdentity &owner);

} // namespace corvina
