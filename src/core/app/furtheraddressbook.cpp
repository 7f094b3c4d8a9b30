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
        Q_EMIT statusMessage(FurtherAddressTexts::unreadableSettings(m_env.iniPath));
    else if (!file.refused.isEmpty())
        Q_EMIT statusMessage(FurtherAddressTexts::skippedEntries(file.refused));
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
    FurtherAddressProblem problem = FurtherAddressProblem::None;
    if (list.contains(*parsed.entry))
        problem = FurtherAddressProblem::AlreadyListed;
    else if (list.size() >= FurtherAddressLimit)
        problem = FurtherAddressProblem::TooMany;
    else
        problem =
            furtherAddressUnused(*parsed.entry, readLocalNetworks(), QHostAddress(m_env.localIp));
    if (problem != FurtherAddressProblem::None)
        return {std::nullopt, problem, FurtherAddressTexts::problem(problem, parsed.entry->text())};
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
    const QString text = FurtherAddressTexts::cannotSave(m_env.iniPath);
    Q_EMIT statusMessage(text);
    Q_EMIT information(text);
    return false;
}

} // namespace corvina
