#pragma once

#include "registry/sharesnapshot.h"
#include "sharelists/offeredfiles.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QMutex>

namespace corvina {

class ShareListPacker;

// Packs the record of every offered file; false when a pause was cut short.
bool packShareList(const ShareSnapshot &snapshot, const OwnerIdentity &owner,
                   ShareListPacker &packer);

// The answer to one share-list request, as its datagrams travel: "@_+G"
// datagrams with every offered file, or "@_+N" when nothing is shared. The
// scheduler of answers spaces them by the packing pause.
QList<QByteArray> listAnswerDatagrams(const ShareSnapshot &snapshot, const OwnerIdentity &owner);

// The list answer is the same for every asker: made once and kept a few
// seconds for the askers that follow, so a flood of requests walks the
// shared folders once. Safe from any thread.
class ListAnswerCache
{
public:
    static constexpr qint64 KeepMs = 5000;

    // generation: changes with every change of the registry.
    QList<QByteArray> answer(const ShareSnapshot &snapshot, const OwnerIdentity &owner,
                             quint64 generation);

private:
    QMutex m_mutex;
    bool m_valid = false;
    quint64 m_generation = 0;
    QString m_computerName;
    QString m_localIp;
    QElapsedTimer m_made;
    QList<QByteArray> m_datagrams;
};

} // namespace corvina
