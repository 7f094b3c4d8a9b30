#include "broadcastjob.h"

#include "messaging/peermessage.h"
#include "messaging/textfields.h"
#include "persontreemodel.h"

#include <QMetaObject>

namespace corvina {

TProcessBroadcastThread::TProcessBroadcastThread(QString senderIp, QString msgText,
                                                 ShareSnapshot snapshot,
                                                 BroadcastTargets targets)
    : SenderIP(std::move(senderIp)), MsgText(std::move(msgText)),
      RegistrySnapshot(std::move(snapshot)), m_targets(std::move(targets))
{
}

void TProcessBroadcastThread::run()
{
    const QString InnerCode = GetField(MsgText, u';', 2);
    const QString Param3 = GetField(MsgText, u';', 3);
    const QString Param4 = GetField(MsgText, u';', 4);

    if (InnerCode == QLatin1StringView(Code::Presence)) {
        if (PersonTreeModel *tree = m_targets.tree) {
            QMetaObject::invokeMethod(
                tree,
                [tree, group = Param3, name = Param4, ip = SenderIP] {
                    tree->AddPersonNode(group, name, ip);
                },
                Qt::QueuedConnection);
        }
    } else if (InnerCode == QLatin1StringView(Code::SearchRequest)) {
        if (m_targets.search)
            m_targets.search(SenderIP, MsgText, RegistrySnapshot);
    }
}

} // namespace corvina
