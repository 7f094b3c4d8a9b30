#pragma once

#include <QList>
#include <QPointer>
#include <QString>

namespace corvina {

class PeerDispatcher;
class ShareBrowser;

// The list and search requests that await answers, whoever made them. A
// share list datagram goes to every request that takes it from its sender
// (a list request only from the computer it asked, a search from anyone
// within its wait); a request that is destroyed is forgotten.
class ShareAnswerRouter
{
public:
    // Takes the share lists and "no shares" answers from the dispatcher.
    void registerHandlers(PeerDispatcher &dispatcher);
    void add(ShareBrowser &request);
    // How many requests a datagram from sender went to.
    int routeShareList(const QString &sender, const QString &text);
    int routeNoShare(const QString &sender);
    // Another request that asked that computer for its list and still takes
    // its answers, or none.
    ShareBrowser *listUnderWay(const QString &address, const ShareBrowser *besides = nullptr);
    // The computer's whole list came (over the channel, which tells its
    // end): the requests that asked it end now instead of after the wait.
    void listCameWhole(const QString &address);

private:
    void forgetEnded();

    QList<QPointer<ShareBrowser>> m_requests;
};

} // namespace corvina
