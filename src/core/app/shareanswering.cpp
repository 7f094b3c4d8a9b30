#include "app/shareanswering.h"

#include "messaging/peerdispatcher.h"
#include "messaging/wiremessages.h"
#include "registry/shareregistrymodel.h"
#include "search/searchresponder.h"
#include "sharelists/answerscheduler.h"

#include <QRandomGenerator>

namespace corvina {

ShareAnswering::ShareAnswering(Setup setup) : m_setup(std::move(setup)) {}

void ShareAnswering::registerHandlers(PeerDispatcher &dispatcher)
{
    dispatcher.setHandler(DispatchBranch::ListRequest,
                          [this](const PeerDatagram &d) { listRequested(d.sender); });
    dispatcher.setEnvelopeHandler(Code::SearchRequest, [this](const PeerDatagram &d) {
        searchRequested(d.sender, SearchRequestMessage::parse(d.text).query);
    });
}

void ShareAnswering::listRequested(const QString &sender)
{
    if (!m_setup.withinReach(sender) || !m_setup.answersTo(sender))
        return;
    m_setup.scheduler->request(AnswerScheduler::Kind::List, sender,
                               [cache = m_listAnswers, snapshot = m_setup.registry->snapshot(),
                                owner = m_setup.owner(),
                                generation = m_setup.registryGeneration()] {
                                   return cache->answer(snapshot, owner, generation);
                               });
}

void ShareAnswering::searchRequested(const QString &sender, const QString &query)
{
    if (!m_setup.withinReach(sender) || !m_setup.answersTo(sender))
        return;
    const ShareSnapshot snapshot = m_setup.registry->snapshot();
    if (snapshot.isEmpty())
        return;
    const int delay = int(QRandomGenerator::global()->bounded(SearchAnswerDelayBound));
    m_setup.scheduler->request(
        AnswerScheduler::Kind::Search, sender,
        [query, snapshot, owner = m_setup.owner()] {
            return searchAnswerDatagrams(query, snapshot, owner);
        },
        delay);
}

} // namespace corvina
