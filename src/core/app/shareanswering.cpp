#include "app/shareanswering.h"

#include "messaging/peerdispatcher.h"
#include "messaging/wiremessages.h"
#include "registry/shareregistry.h"
#include "search/searchresponder.h"
#include "sharelists/answerscheduler.h"
#include "sharelists/listanswer.h"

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
    m_setup.scheduler->request(
        AnswerScheduler::Kind::List, sender,
        std::make_unique<ListAnswerCursor>(m_setup.registry->snapshot(), m_setup.owner()));
}

void ShareAnswering::searchRequested(const QString &sender, const QString &query)
{
    if (!m_setup.withinReach(sender) || !m_setup.answersTo(sender))
        return;
    const ShareSnapshot snapshot = m_setup.registry->snapshot();
    if (snapshot.isEmpty())
        return;
    const Setup::MakeAnswer answer = [query, snapshot, owner = m_setup.owner()] {
        return std::make_unique<SearchAnswerCursor>(query, snapshot, owner);
    };
    const auto byDatagram = [this, sender, answer] {
        const int delay = int(QRandomGenerator::global()->bounded(SearchAnswerDelayBound));
        m_setup.scheduler->request(AnswerScheduler::Kind::Search, sender, answer(), delay);
    };
    if (m_setup.searchElsewhere && m_setup.searchElsewhere(sender, answer, byDatagram))
        return;
    byDatagram();
}

} // namespace corvina
