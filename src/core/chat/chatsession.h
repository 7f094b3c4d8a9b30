#pragma once

#include "messaging/peerdatagram.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>

#include <optional>

namespace corvina {

class PeerEndpoint;
struct AppEnvironment;

// The colour a received line takes from the sender's address: the last
// number n of the dotted address picks slot n mod 9 of the sender colours;
// 0, or a last part that is no number, keeps the log's default (nothing).
std::optional<quint32> senderColour(const QString &address); // 0xRRGGBB

// One line of the chat log.
struct ChatLine
{
    QString text;
    std::optional<quint32> colour; // nothing: the log's default colour

    bool operator==(const ChatLine &) const = default;
};

// One-to-one chat: the request, its answer or time-out, and the
// conversation, of one computer. Each computer has one chat window, one
// waiting window and at most one request dialog; the windows only show
// what this holds and forward the user's actions.
class ChatSession : public QObject
{
    Q_OBJECT
public:
    static constexpr int RequestWaitMs = 15000; // m_requestTimer
    static constexpr int LogLineLimit = 100;    // the log's tag

    ChatSession(const PeerEndpoint &endpoint, const AppEnvironment &env, QObject *parent = nullptr);

    // --- The user's actions ---
    void request(const QString &address); // asks a computer for a chat
    void accept();                        // "예": accepts the request shown
    void refuse();                        // "아니오" or Esc: refuses it
    // Enter in the input box; false when nothing went (a line of blanks).
    bool send(const QString &text);
    void leave(); // the chat window closes
    void clearLog();
    void setShowNames(bool on) { m_showNames = on; }     // showNamesButton
    void setColourLines(bool on) { m_colourLines = on; } // colourLinesButton
    void onRequestTimeout();

    // --- What the other computers send (dispatcher branches) ---
    void requestReceived(const PeerDatagram &datagram); // "@_*J"
    void accepted(const PeerDatagram &datagram);        // "@_*T"
    void refused(const PeerDatagram &datagram);         // "@_*C"
    void withdrawn(const PeerDatagram &datagram);       // "@_*V"
    void lineReceived(const PeerDatagram &datagram);    // "@_*I"
    void partnerLeft(const PeerDatagram &datagram);     // "@_*X"

    // --- State for the windows and tests ---
    bool isWaiting() const { return m_waiting; }
    const QTimer &requestTimer() const { return m_requestTimer; }
    QString pendingAddress() const { return m_pendingAddress; }
    bool hasRequestDialog() const { return m_dialogExists; }
    QString requesterName() const { return m_requesterName; }
    QString requesterAddress() const { return m_requesterAddress; }
    bool isChatShown() const { return m_chatShown; }
    QString partnerAddress() const { return m_partner; }
    const QList<ChatLine> &log() const { return m_log; }
    bool showNames() const { return m_showNames; }
    bool colourLines() const { return m_colourLines; }

Q_SIGNALS:
    void waitingShown(bool shown);
    // The request dialog shows a requester (created when there was none).
    void requestDialogShown(const QString &name, const QString &address);
    void requestDialogHidden();
    void requestDialogDestroyed();
    // The chat window comes to the front with the focus in its input box.
    void chatShown();
    void chatHidden();
    void lineAdded(const corvina::ChatLine &line);
    void logCleared();
    void information(const QString &text);
    void beep();

private:
    void stopWaiting();
    bool fieldThreeIsSender(const PeerDatagram &datagram) const;
    void addLine(const ChatLine &line);
    void sendMessage(const QString &code, const QString &to, const QString &data = QString()) const;
    QString ownFields() const; // computerName;localIp

    const PeerEndpoint &m_endpoint;
    const AppEnvironment &m_env;
    QTimer m_requestTimer;
    bool m_waiting = false; // the timer runs: a request waits for its answer
    QString m_pendingAddress;
    bool m_dialogExists = false;
    QString m_requesterName;    // nameLabel
    QString m_requesterAddress; // addressLabel
    bool m_chatShown = false;
    QString m_partner; // sourceCaption
    QList<ChatLine> m_log;
    bool m_showNames = true;
    bool m_colourLines = true;
    bool m_refusalShown = false;
};

} // namespace corvina
