#pragma once

#include "registry/sharesnapshot.h"

#include <QRunnable>
#include <QString>

#include <functional>

namespace corvina {

class PersonTreeModel;

// What a broadcast job hands its work to.
struct BroadcastTargets
{
    // Lives on the GUI thread; addComputer runs there.
    PersonTreeModel *tree = nullptr;
    // The search responder: (asker's address, whole datagram text, snapshot).
    std::function<void(const QString &, const QString &, const ShareSnapshot &)> search;
};

// One job per received broadcast envelope.
class BroadcastJob : public QRunnable
{
public:
    BroadcastJob(QString senderIp, QString msgText, ShareSnapshot snapshot,
                 BroadcastTargets targets);
    void run() override;

private:
    QString m_senderIp;
    QString m_msgText;
    ShareSnapshot m_registrySnapshot;
    BroadcastTargets m_targets;
};

} // namespace corvina
