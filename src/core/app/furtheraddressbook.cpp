#include "app/furtheraddressbook.h"

#include "common/appenvironment.h"
#include "messaging/peerendpoint.h"
#include "platform/localaddress.h"
#include "registry/furtheraddressfile.h"

namespace corvina {

FurtherAddressBook::FurtherAddressBook(PeerEndpoint &endpoint, const AppEnvironment &env,
                                       QObject *parent)
    : QObject(parent), m_endpoint(endpoint), m_env(env)
{}

void FurtherAddressBook::load()
{
    const FurtherAddressFile file = corvina::loadFurtherAddresses(m_env.iniPath);
    m_entries = file.entries;
    if (!file.readable)
        Q_EMIT statusMessage(QString::fromUtf16(u"설정 파일을 읽을 수 없어 추가 주소를 쓰지 "
                                                u"않습니다: ") +
                             m_env.iniPath);
    else if (!file.refused.isEmpty())
        Q_EMIT statusMessage(QString::fromUtf16(u"설정 파일의 추가 주소 가운데 쓸 수 없는 것을 "
                                                u"건너뜁니다: ") +
                             file.refused.join(u" / "));
    apply();
}

void FurtherAddressBook::apply()
{
    m_endpoint.setFurtherTargets(
        furtherSendTargets(m_entries, readLocalNetworks(), QHostAddress(m_env.localIp)));
}

FurtherAddressParse FurtherAddressBook::check(const QString &text,
                                              const QList<FurtherAddress> &list) const
{
    FurtherAddressParse parsed = parseFurtherAddress(text);
    if (!parsed.entry)
        return parsed;
    const QString shown = parsed.entry->text();
    QString problem;
    if (list.contains(*parsed.entry))
        problem = QString::fromUtf16(u"이미 목록에 있습니다: ") + shown;
    else if (list.size() >= FurtherAddressLimit)
        problem = QString::fromUtf16(u"추가 주소는 ") + QString::number(FurtherAddressLimit) +
                  QString::fromUtf16(u"개까지 넣을 수 있습니다.");
    else if (const QString why = furtherAddressUnusedReason(*parsed.entry, readLocalNetworks(),
                                                            QHostAddress(m_env.localIp));
             !why.isEmpty())
        problem = why + u": " + shown;
    if (!problem.isEmpty())
        return {std::nullopt, problem};
    return parsed;
}

QString FurtherAddressBook::unusedReason(const FurtherAddress &entry) const
{
    return furtherAddressUnusedReason(entry, readLocalNetworks(), QHostAddress(m_env.localIp));
}

bool FurtherAddressBook::set(const QList<FurtherAddress> &list)
{
    m_entries = list.mid(0, FurtherAddressLimit);
    apply();
    if (saveFurtherAddresses(m_entries, m_env.iniPath))
        return true;
    const QString text =
        QString::fromUtf16(u"추가 주소를 설정 파일에 저장할 수 없습니다. 이번 실행에만 "
                           u"쓰입니다: ") +
        m_env.iniPath;
    Q_EMIT statusMessage(text);
    Q_EMIT information(text);
    return false;
}

} // namespace corvina
