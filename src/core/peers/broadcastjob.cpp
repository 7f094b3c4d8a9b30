#include "peers/broadcastjob.h"

#include "messaging/peermessage.h"
#include "messaging/textfields.h"
#include "peers/persontreemodel.h"

#include <QMetaObject>

namespace corvina {

BroadcastJob::BroadcastJob(QString senderIp, QString msgText, ShareSnapshot snapshot,
                           BroadcastTargets targets)
    : m_senderIp(std::move(senderIp)), m_msgText(std::move(msgText)),
      m_registrySnapshot(std::move(snapshot)), m_targets(std::move(targets))
{}

void BroadcastJob::run()
{
    const QString innerCode = textField(m_msgText, u';', 2);
    const QString param3 = textField(m_msgText, u';', 3);
    const QString param4 = textField(m_msgText, u';', 4);

    if (innerCode == QLatin1StringView(Code::Presence)) {
        if (PersonTreeModel *tree = m_targets.tree) {
            QMetaObject::invokeMethod(
                tree,
                [tree, group = param3, name = param4, ip = m_senderIp] {
                    tree->addComputer(group, name, ip);
                },
                Qt::QueuedConnection);
        }
    } else if (innerCode == QLatin1StringView(Code::SearchRequest)) {
        if (m_targets.search)
            m_targets.search(m_senderIp, m_msgText, m_registrySnapshot);
    }
}

} // namespace corvina
