#include "peers/peerselection.h"

#include "common/commontexts.h"

#include <QSet>

namespace corvina {

PeerMenuState peerMenuState(const PeerDirectory &peers, const PeerChoice &chosen,
                            const QString &localIp)
{
    PeerMenuState state;
    if (chosen.kind == PeerChoice::Kind::Nothing)
        return state;
    if (chosen.kind == PeerChoice::Kind::Peer) {
        const Peer *peer = peers.peer(chosen.id);
        state.shareFile = peer && peer->address != localIp;
        state.chat = state.ping = state.shareFile;
    }
    state.deleteNode = chosen.kind != PeerChoice::Kind::Everyone;
    return state;
}

RowMarking markOwnerRows(const PeerDirectory &peers, const PeerChoice &chosen,
                         const QList<ShareRecord> &records)
{
    QSet<QString> owners; // by the names the records carry
    QString target;
    switch (chosen.kind) {
    case PeerChoice::Kind::Nothing:
        return {};
    case PeerChoice::Kind::Everyone:
        target = CommonTexts::rootNode();
        break;
    case PeerChoice::Kind::Workgroup:
        if (const Workgroup *group = peers.workgroup(chosen.id)) {
            target = group->name;
            for (const Peer &p : group->peers)
                owners.insert(p.name);
        }
        break;
    case PeerChoice::Kind::Peer:
        if (const Peer *peer = peers.peer(chosen.id)) {
            // As the tree shows it: a namesake with its address.
            target = peer->namesake ? peer->name + u" (" + peer->address + u')' : peer->name;
            owners.insert(peer->name);
        }
        break;
    }
    const bool everyone = chosen.kind == PeerChoice::Kind::Everyone;
    return markRows(records, target, [&](const ShareRecord &record) {
        return everyone || owners.contains(record.owner);
    });
}

} // namespace corvina
