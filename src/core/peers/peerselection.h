#pragma once

#include "browser/rowmarking.h"
#include "peers/peerdirectory.h"

#include <QList>
#include <QString>

namespace corvina {

// What the user chose in the tree of workgroups and computers.
struct PeerChoice
{
    enum class Kind { Nothing, Everyone, Workgroup, Peer } kind = Kind::Nothing;
    quint64 id = 0; // of the workgroup or the peer
};

struct PeerMenuState
{
    bool shareFile = false;
    bool chat = false;
    bool ping = false;
    bool deleteNode = false;
};

// Enabling of the peer tree's popup: list, chat and ping for another
// computer; deletion for anything but the root.
PeerMenuState peerMenuState(const PeerDirectory &peers, const PeerChoice &chosen,
                            const QString &localIp);

// The records that belong to the chosen node (the root: all rows; a
// workgroup: those of its computers; a computer: its own), with the status
// text that reports them.
RowMarking markOwnerRows(const PeerDirectory &peers, const PeerChoice &chosen,
                         const QList<ShareRecord> &records);

} // namespace corvina
