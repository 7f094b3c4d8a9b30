#include "browser/shareanswerrouter.h"

#include "browser/sharebrowser.h"
#include "messaging/peerdispatcher.h"

#include <algorithm>

namespace corvina {

void ShareAnswerRouter::registerHandlers(PeerDispatcher &dispatcher)
{
    // Datagrams are taken in on this thread one at a time, each completely,
    // and only as answers to what a caller asked for.
    dispatcher.setHandler(DispatchBranch::ShareList,
                          [this](const PeerDatagram &d) { routeShareList(d.sender, d.text); });
    dispatcher.setHandler(DispatchBranch::NoShare,
                          [this](const PeerDatagram &d) { routeNoShare(d.sender); });
}

void ShareAnswerRouter::add(ShareBrowser &request)
{
    forgetEnded();
    for (const QPointer<ShareBrowser> &known : std::as_const(m_requests)) {
        if (known == &request)
            return;
    }
    m_requests.append(&request);
}

void ShareAnswerRouter::forgetEnded()
{
    m_requests.removeIf([](const QPointer<ShareBrowser> &request) { return request.isNull(); });
}

int ShareAnswerRouter::routeShareList(const QString &sender, const QString &text)
{
    int taken = 0;
    // While a caller lists the sender, what it sends may answer that list:
    // the searches sift it. (This also forgets the requests that are gone.)
    const bool listed = listUnderWay(sender) != nullptr;
    // While a search awaits answers, what the sender sends may answer it:
    // the lists sift it in turn (their files once each).
    const auto searches = std::count_if(
        m_requests.begin(), m_requests.end(), [](const QPointer<ShareBrowser> &request) {
            return request && request->asked() == ShareBrowser::Asked::Anyone &&
                   request->awaitsAnswers();
        });
    const bool searched = searches > 0;
    // An answer carries no query: while two searches await answers, each
    // keeps only what its own query matches.
    // A copy: a request may be destroyed by what its signals lead to.
    const QList<QPointer<ShareBrowser>> requests = m_requests;
    for (const QPointer<ShareBrowser> &request : requests) {
        if (request && request->takesRecordsFrom(sender)) {
            const bool search = request->asked() == ShareBrowser::Asked::Anyone;
            request->takeShareListDatagram(text, search ? listed || searches > 1 : searched);
            ++taken;
        }
    }
    return taken;
}

int ShareAnswerRouter::routeNoShare(const QString &sender)
{
    forgetEnded();
    int taken = 0;
    const QList<QPointer<ShareBrowser>> requests = m_requests;
    for (const QPointer<ShareBrowser> &request : requests) {
        if (request && request->takesNoShareFrom(sender)) {
            request->noShareAnswer();
            ++taken;
        }
    }
    return taken;
}

void ShareAnswerRouter::listCameWhole(const QString &address)
{
    forgetEnded();
    const QList<QPointer<ShareBrowser>> requests = m_requests; // as in routeShareList
    for (const QPointer<ShareBrowser> &request : requests) {
        if (request && request->asked() == ShareBrowser::Asked::OneComputer &&
            request->askedAddress() == address && request->awaitsAnswers())
            request->endAnswers();
    }
}

ShareBrowser *ShareAnswerRouter::listUnderWay(const QString &address, const ShareBrowser *besides)
{
    forgetEnded();
    for (const QPointer<ShareBrowser> &request : std::as_const(m_requests)) {
        if (request != besides && request->asked() == ShareBrowser::Asked::OneComputer &&
            request->askedAddress() == address && request->awaitsAnswers())
            return request;
    }
    return nullptr;
}

} // namespace corvina
