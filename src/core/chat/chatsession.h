#pragma once

#include "messaging/peerdatagram.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>
#include <optional>

namespace corvina {

class PeerDispatcher;
class PeerEndpoint;
struct AppEnvironment;

// One-to-one chat: the request, its answer or time-out, and the
// conversation, of one computer at a time. How the state and the lines are
// shown is the front end's; it forwards the user's actions here.
class ChatSession : public QObject
{
    Q_OBJECT
public:
    static constexpr int RequestWaitMs = 15000;

    // Where the chat stands, as flags that may hold together: this user
    // asks a computer and waits for its answer; another computer's request
    // waits for this user's answer; a conversation is open.
    enum StateFlag { Idle = 0, Asking = 0x1, Asked = 0x2, Chatting = 0x4 };
    Q_DECLARE_FLAGS(State, StateFlag)
    Q_FLAG(State)

    ChatSession(const PeerEndpoint &endpoint, const AppEnvironment &env, QObject *parent = nullptr);

    // Takes the chat messages of the protocol from the dispatcher.
    void registerHandlers(PeerDispatcher &dispatcher,
                          std::function<bool(const QString &sender)> answersTo);

    // --- The user's actions ---
    void request(const QString &address); // asks a computer for a chat
    void cancelRequest();                 // takes this user's request back
    void accept();                        // accepts the request that waits
    void refuse();                        // refuses it
    // A line for the partner; false when nothing went (a line of blanks,
    // or a partner who has left).
    bool send(const QString &text);
    void leave(); // the user ends the conversation
    void onRequestTimeout();

    // --- State ---
    State state() const;
    bool isWaiting() const { return m_waiting; }
    const QTimer &requestTimer() const { return m_requestTimer; }
    QString pendingAddress() const { return m_pendingAddress; }
    // A request was received and not withdrawn (answered or not).
    bool hasRequest() const { return m_requestKnown; }
    QString requesterName() const { return m_requesterName; }
    QString requesterAddress() const { return m_requesterAddress; }
    bool isChatting() const { return m_chatting; }
    // The partner ended the conversation: nothing more reaches them.
    bool partnerHasLeft() const { return m_partnerLeft; }
    QString partnerAddress() const { return m_partner; }
    // This computer's name, as its lines carry it.
    QString ownName() const;

Q_SIGNALS:
    void stateChanged(corvina::ChatSession::State state);
    // Another computer asks for a chat (again, or instead of the one before).
    void askedBy(const QString &name, const QString &address);
    // This user answered the request.
    void requestAnswered();
    // The requester took its request back.
    void requestWithdrawn();
    // A conversation opens: with the computer this user asked, or with the
    // one whose request this user accepted (askedByPartner).
    void conversationStarted(const QString &partner, bool askedByPartner);
    void conversationEnded();
    // Nobody answered this user's request in time: it was taken back.
    void requestTimedOut();
    void refusedBy(const QString &name, const QString &address);
    void lineSent(const QString &text);
    // name and text of one line, each a single line.
    void lineReceived(const QString &name, const QString &address, const QString &text);
    void partnerLeftTheConversation();
    // The user's attention is wanted (a request or the partner's leaving).
    void beep();

private:
    // What the other computers send.
    void takeRequest(const PeerDatagram &datagram);
    void takeAcceptance(const PeerDatagram &datagram);
    void takeRefusal(const PeerDatagram &datagram);
    void takeWithdrawal(const PeerDatagram &datagram);
    void takeLine(const PeerDatagram &datagram);
    void takeLeaving(const PeerDatagram &datagram);
    void stopWaiting();
    void withdrawRequest();
    void tellState();
    bool fieldThreeIsSender(const PeerDatagram &datagram) const;
    QString ownFields() const; // computerName;localIp

    const PeerEndpoint &m_endpoint;
    const AppEnvironment &m_env;
    QTimer m_requestTimer;
    bool m_waiting = false; // the timer runs: a request waits for its answer
    QString m_pendingAddress;
    bool m_requestKnown = false; // received, not withdrawn
    bool m_requestOpen = false;  // received, not yet answered
    QString m_requesterName;
    QString m_requesterAddress;
    bool m_chatting = false;
    bool m_partnerLeft = false;
    QString m_partner;
    State m_toldState = Idle;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(ChatSession::State)

} // namespace corvina
