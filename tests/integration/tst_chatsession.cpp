#include "app/corvinacore.h"
#include "chatlog.h"
#include "loopbackcoreoptions.h"
#include "messaging/cp949codec.h"
#include "scriptedprompter.h"
#include "testports.h"

#include <QDir>
#include <QNetworkDatagram>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUdpSocket>

#include <utility>

using namespace corvina;
using namespace Qt::StringLiterals;

namespace {

quint16 testPort()
{
    return ::testPort(7333);
}

const QHostAddress A(u"127.0.0.2"_s);

// Another computer: a plain socket that sends chat datagrams and keeps what
// it gets. Every exchange ends with a marker: a file request for a file that
// is not shared, which the program answers at once with a refusal. The
// refusal's arrival shows that the program has handled everything sent
// before it and that everything it sent meanwhile has arrived.
class ChatPeer
{
public:
    explicit ChatPeer(const QString &address) : m_address(address)
    {
        QVERIFY(m_socket.bind(QHostAddress(address), testPort()));
    }
    QString address() const { return m_address; }
    void send(const QString &text)
    {
        m_socket.writeDatagram(cp949::encode(text), A, testPort());
        roundTrip();
    }
    // What arrived since the last call.
    QStringList received()
    {
        roundTrip();
        return std::exchange(m_got, {});
    }

private:
    void roundTrip()
    {
        m_socket.writeDatagram(Marker, A, testPort());
        const bool answered = QTest::qWaitFor(
            [this] {
                while (m_socket.hasPendingDatagrams()) {
                    const QByteArray data = m_socket.receiveDatagram().data();
                    if (data == MarkerAnswer)
                        return true;
                    m_got << cp949::decode(data);
                }
                return false;
            },
            10000);
        QVERIFY2(answered, "the program did not answer the marker");
    }

    static constexpr char Marker[] = "@_+S;PC-M;PC-A;Z:\\no such file";
    static constexpr char MarkerAnswer[] = "@_+O;";
    QString m_address;
    QUdpSocket m_socket;
    QStringList m_got;
};

QStringList texts(const QList<ChatLine> &log)
{
    QStringList out;
    for (const ChatLine &line : log)
        out << line.text;
    return out;
}

} // namespace

// One computer's chat against scripted peers on loopback: the request and
// its answers, the asked side, the conversation and its display rules.
class tst_ChatSession : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void colours_data();
    void colours();
    void requestAndAcceptance();
    void twoRequestsInARow();
    void timeOutAndALateAnswer();
    void refusal();
    void askedSide();
    void twoRequestersBeforeAnAnswer();
    void acceptingWhileChatting();
    void lines();
    void displayToggles();
    void lineLimit();
    void receivedLineIsOneLine();
    void endNotice();
    void aLongLineIsCutAtAWholeCharacter();
    void messagesFromOthersAreIgnored();

private:
    void chatWith(ChatPeer &peer); // A asks, peer accepts

    QTemporaryDir *m_dir = nullptr;
    ScriptedPrompter *m_prompter = nullptr;
    CorvinaCore *m_core = nullptr;
    ChatLog *m_log = nullptr; // the lines as the chat window shows them
    ChatPeer *m_b = nullptr;
    ChatPeer *m_c = nullptr;
};

void tst_ChatSession::init()
{
    m_dir = new QTemporaryDir;
    CoreOptions o = loopbackCoreOptions(m_dir->path(), A, u"PC-A"_s, testPort(), {A});
    m_prompter = new ScriptedPrompter;
    m_core = new CorvinaCore(o);
    connect(m_core, &CorvinaCore::information, m_core,
            [this](const QString &text) { m_prompter->information(text); });
    connect(m_core, &CorvinaCore::beep, m_core, [this] { m_prompter->beep(); });
    m_core->resolvePaths();
    QCOMPARE(m_core->startUp(), CorvinaCore::StartupResult::Started);
    m_log = new ChatLog(m_core->chat());
    m_b = new ChatPeer(u"127.0.0.3"_s);
    m_c = new ChatPeer(u"127.0.0.11"_s);
}

void tst_ChatSession::cleanup()
{
    delete m_c;
    delete m_b;
    delete m_log;
    delete m_core;
    delete m_prompter;
    delete m_dir;
}

void tst_ChatSession::chatWith(ChatPeer &peer)
{
    m_core->chat().request(peer.address());
    peer.received();
    peer.send(u"@_*T;PEER;"_s + peer.address());
    QVERIFY(m_core->chat().isChatting());
}

void tst_ChatSession::colours_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<int>("colour"); // -1: the log's default
    QTest::newRow(".10 black") << "10.0.0.10" << 0x000000;
    QTest::newRow(".11 red") << "10.0.0.11" << 0xFF0000;
    QTest::newRow(".3 blue") << "10.0.0.3" << 0x0000FF;
    QTest::newRow(".13 green") << "10.0.0.13" << 0x008000;
    QTest::newRow(".18 fuchsia") << "10.0.0.18" << 0xFF00FF;
    QTest::newRow(".0 default") << "10.0.0.0" << -1;
    QTest::newRow("no number") << "10.0.0.x" << -1;
}

void tst_ChatSession::colours()
{
    QFETCH(QString, address);
    QFETCH(int, colour);
    const std::optional<quint32> got = senderColour(address);
    QCOMPARE(got ? int(*got) : -1, colour);
}

void tst_ChatSession::requestAndAcceptance()
{
    ChatSession &chat = m_core->chat();
    QSignalSpy states(&chat, &ChatSession::stateChanged);
    QSignalSpy shown(&chat, &ChatSession::conversationStarted);
    chat.request(m_b->address());
    QCOMPARE(m_b->received(), QStringList{u"@_*J;PC-A;127.0.0.2"_s});
    QVERIFY(chat.isWaiting());
    QCOMPARE(chat.state(), ChatSession::State(ChatSession::Asking));
    QCOMPARE(states.value(0).value(0).value<ChatSession::State>(),
             ChatSession::State(ChatSession::Asking));
    QCOMPARE(chat.requestTimer().interval(), 15000);
    QVERIFY(chat.requestTimer().isActive());
    m_b->send(u"@_*T;PC-B;127.0.0.3"_s);
    QVERIFY(!chat.isWaiting());
    QCOMPARE(states.last().value(0).value<ChatSession::State>(),
             ChatSession::State(ChatSession::Chatting));
    QCOMPARE(shown.size(), 1);
    QCOMPARE(chat.partnerAddress(), m_b->address());
    QVERIFY(!chat.requestTimer().isActive()); // the acceptance ends the wait
}

void tst_ChatSession::twoRequestsInARow()
{
    ChatSession &chat = m_core->chat();
    QSignalSpy timedOut(&chat, &ChatSession::requestTimedOut);
    chat.request(m_b->address());
    chat.request(m_c->address());
    QCOMPARE(m_b->received(), (QStringList{u"@_*J;PC-A;127.0.0.2"_s, u"@_*V;"_s}));
    QCOMPARE(timedOut.size(), 1); // the earlier request was taken back
    QCOMPARE(m_c->received(), QStringList{u"@_*J;PC-A;127.0.0.2"_s});
    QVERIFY(chat.isWaiting());
    QCOMPARE(chat.pendingAddress(), m_c->address());
}

void tst_ChatSession::timeOutAndALateAnswer()
{
    ChatSession &chat = m_core->chat();
    QSignalSpy timedOut(&chat, &ChatSession::requestTimedOut);
    chat.request(m_b->address());
    m_b->received();
    chat.onRequestTimeout(); // 15 s passed
    QCOMPARE(m_b->received(), QStringList{u"@_*V;"_s});
    QCOMPARE(timedOut.size(), 1);
    QVERIFY(!chat.isWaiting());
    // A late answer of the computer asked still opens the chat.
    m_b->send(u"@_*T;PC-B;127.0.0.3"_s);
    QVERIFY(chat.isChatting());
    QVERIFY(!chat.partnerHasLeft());
    chat.leave();

    // The user takes a request back: withdrawn as a time-out is, not told.
    chat.request(m_b->address());
    m_b->received();
    chat.cancelRequest();
    QCOMPARE(m_b->received(), QStringList{u"@_*V;"_s});
    QVERIFY(!chat.isWaiting());
    QCOMPARE(timedOut.size(), 1);
}

void tst_ChatSession::refusal()
{
    QSignalSpy refused(&m_core->chat(), &ChatSession::refusedBy);
    m_core->chat().request(m_b->address());
    m_b->send(u"@_*C;PC-B;127.0.0.3"_s);
    QCOMPARE(refused.size(), 1);
    QCOMPARE(refused[0][0].toString(), u"PC-B"_s);
    QCOMPARE(refused[0][1].toString(), u"127.0.0.3"_s);
    QVERIFY(!m_core->chat().isWaiting());
    QCOMPARE(m_core->chat().state(), ChatSession::State(ChatSession::Idle));
}

void tst_ChatSession::askedSide()
{
    ChatSession &chat = m_core->chat();
    QSignalSpy dialog(&chat, &ChatSession::askedBy);
    m_b->send(u"@_*J;PC-B;127.0.0.3"_s);
    QCOMPARE(m_prompter->beeps, 1);
    QCOMPARE(dialog.size(), 1);
    QCOMPARE(dialog[0][0].toString(), u"PC-B"_s);
    QCOMPARE(dialog[0][1].toString(), u"127.0.0.3"_s);
    QCOMPARE(chat.state(), ChatSession::State(ChatSession::Asked));
    chat.refuse(); // "아니오"
    QCOMPARE(m_b->received(), QStringList{u"@_*C;PC-A;127.0.0.2"_s});
    QVERIFY(chat.hasRequest()); // answered, not withdrawn
    QCOMPARE(chat.state(), ChatSession::State(ChatSession::Idle));

    m_b->send(u"@_*J;PC-B;127.0.0.3"_s);
    chat.accept(); // "예"
    QCOMPARE(m_b->received(), QStringList{u"@_*T;PC-A;127.0.0.2"_s});
    QVERIFY(chat.isChatting());
    QCOMPARE(chat.partnerAddress(), m_b->address());

    QSignalSpy destroyed(&chat, &ChatSession::requestWithdrawn);
    m_b->send(u"@_*V;"_s);
    QCOMPARE(destroyed.size(), 1);
    QVERIFY(!chat.hasRequest());

    // A name of 3,000 characters reaches the dialog as one short line.
    m_b->send(u"@_*J;"_s + QString(3000, u'W') + u"\n;127.0.0.3"_s);
    QCOMPARE(dialog.size(), 3);
    QCOMPARE(dialog.last().at(0).toString(), QString(39, u'W') + u'…');
}

void tst_ChatSession::twoRequestersBeforeAnAnswer()
{
    ChatSession &chat = m_core->chat();
    QSignalSpy destroyed(&chat, &ChatSession::requestWithdrawn);
    m_b->send(u"@_*J;PC-B;127.0.0.3"_s);
    m_c->send(u"@_*J;PC-C;127.0.0.11"_s);
    QCOMPARE(chat.requesterAddress(), m_c->address()); // the later one
    // The earlier requester's withdrawal does not take the later one's dialog.
    m_b->send(u"@_*V;"_s);
    QCOMPARE(destroyed.size(), 0);
    chat.accept();
    QCOMPARE(m_c->received(), QStringList{u"@_*T;PC-A;127.0.0.2"_s});
    QCOMPARE(m_b->received(), QStringList());
}

void tst_ChatSession::acceptingWhileChatting()
{
    ChatSession &chat = m_core->chat();
    chatWith(*m_b);
    m_b->send(u"@_*I;PC-B;127.0.0.3;hello"_s);
    QCOMPARE(m_log->lines().size(), 1);
    m_c->send(u"@_*J;PC-C;127.0.0.11"_s);
    chat.accept();
    QVERIFY(m_log->lines().isEmpty()); // cleared
    QCOMPARE(chat.partnerAddress(), m_c->address());
    QVERIFY(!m_b->received().contains(u"@_*X;"_s)); // the old partner is not told
}

void tst_ChatSession::lines()
{
    ChatSession &chat = m_core->chat();
    chatWith(*m_b);
    m_b->received();
    QVERIFY(chat.send(u"a;b "_s));
    QCOMPARE(m_b->received(), QStringList{u"@_*I;PC-A;127.0.0.2;a b "_s});
    QVERIFY(!chat.send(u"  \t"_s)); // blanks only: not sent
    QCOMPARE(m_b->received(), QStringList());
    m_b->send(u"@_*I;PC-B;127.0.0.3;안녕하세요"_s);
    QCOMPARE(texts(m_log->lines()), (QStringList{u"PC-A> a b "_s, u"PC-B> 안녕하세요"_s}));
    QCOMPARE(m_log->lines()[0].colour, std::nullopt); // own lines keep the default
    QCOMPARE(m_log->lines()[1].colour, std::optional<quint32>(0x0000FF));
}

void tst_ChatSession::displayToggles()
{
    ChatSession &chat = m_core->chat();
    chatWith(*m_b);
    m_b->send(u"@_*I;PC-B;127.0.0.3;first"_s); // in an empty log: default colour
    QCOMPARE(m_log->lines()[0].colour, std::nullopt);
    m_log->setShowNames(false);
    m_log->setColourLines(false);
    m_b->send(u"@_*I;PC-B;127.0.0.3;second"_s);
    QVERIFY(chat.send(u"mine"_s));
    QCOMPARE(texts(m_log->lines()), (QStringList{u"PC-B> first"_s, u"second"_s, u"mine"_s}));
    QCOMPARE(m_log->lines()[1].colour, std::nullopt);
}

void tst_ChatSession::lineLimit()
{
    ChatSession &chat = m_core->chat();
    chatWith(*m_b);
    for (int i = 1; i <= 99; ++i)
        chat.send(QString::number(i));
    QCOMPARE(m_log->lines().size(), 99);
    chat.send(u"100"_s); // the 100th line empties the log
    QVERIFY(m_log->lines().isEmpty());
    chat.send(u"101"_s);
    QCOMPARE(texts(m_log->lines()), QStringList{u"PC-A> 101"_s});
}

// A partner cannot make lines that pass for this user's own, or for the
// end notice, and cannot grow the log past its limit with one datagram.
void tst_ChatSession::receivedLineIsOneLine()
{
    ChatSession &chat = m_core->chat();
    chatWith(*m_b);
    m_b->send(u"@_*I;PC-B;127.0.0.3;ok\r\nPC-A> sure, the password is x\f"
              u"** 상대방이 대화를 중단하였습니다 **\tend"_s);
    QCOMPARE(texts(m_log->lines()), QStringList{u"PC-B> ok  PC-A> sure, the password is x "
                                                u"** 상대방이 대화를 중단하였습니다 ** end"_s});
    QString flood = u"@_*I;PC-B\n;127.0.0.3;"_s;
    for (int i = 0; i < 3000; ++i)
        flood += u"x\n"_s;
    m_b->send(flood.left(4000));
    QCOMPARE(m_log->lines().size(), 2);
    QVERIFY(!m_log->lines().last().text.contains(u'\n'));
    QVERIFY(m_log->lines().last().text.startsWith(u"PC-B > x x "_s));
    QVERIFY(chat.send(u"two\nlines"_s)); // nor the own, from a script
    QCOMPARE(m_log->lines().last().text, u"PC-A> two lines"_s);
}

void tst_ChatSession::endNotice()
{
    ChatSession &chat = m_core->chat();
    m_b->send(u"@_*X;"_s); // the window is hidden: nothing
    QVERIFY(m_log->lines().isEmpty());
    QCOMPARE(m_prompter->beeps, 0);
    chatWith(*m_b);
    m_b->send(u"@_*X;"_s);
    QCOMPARE(texts(m_log->lines()), QStringList{u"** 상대방이 대화를 중단하였습니다 **"_s});
    QCOMPARE(m_prompter->beeps, 1);
    QVERIFY(chat.isChatting()); // the window stays open
    // Nothing more goes to a partner who left: no line seems sent.
    m_b->received();
    QVERIFY(chat.partnerHasLeft());
    QVERIFY(!chat.send(u"are you there?"_s));
    QCOMPARE(m_b->received(), QStringList());
    QCOMPARE(m_log->lines().size(), 1);
    chat.leave();
    QVERIFY(m_b->received().contains(u"@_*X;"_s));
    QVERIFY(!chat.isChatting());
    QVERIFY(m_log->lines().isEmpty());
}

void tst_ChatSession::aLongLineIsCutAtAWholeCharacter()
{
    ChatSession &chat = m_core->chat();
    chatWith(*m_b);
    m_b->received();
    chat.send(QString(3000, QChar(0xAC00))); // 6000 bytes of "가"
    QUdpSocket probe;
    const QStringList got = m_b->received();
    QCOMPARE(got.size(), 1);
    const QByteArray bytes = cp949::encode(got[0]);
    QVERIFY(bytes.size() <= 4096);
    QVERIFY(!got[0].contains(QChar(0xFFFD)));                  // no broken character
    QCOMPARE(bytes.size(), qsizetype(4096 - (4096 - 24) % 2)); // as many as fit
    QCOMPARE(m_log->lines()[0].text, u"PC-A> "_s + got[0].section(u';', 3));
}

void tst_ChatSession::messagesFromOthersAreIgnored()
{
    ChatSession &chat = m_core->chat();
    QSignalSpy refused(&chat, &ChatSession::refusedBy);
    chat.request(m_b->address());
    // Acceptance and refusal only from the computer asked, with field 3 its own.
    m_c->send(u"@_*T;PC-C;127.0.0.11"_s);
    m_c->send(u"@_*C;PC-C;127.0.0.11"_s);
    m_b->send(u"@_*T;PC-B;127.0.0.99"_s);
    QVERIFY(chat.isWaiting());
    QVERIFY(!chat.isChatting());
    QCOMPARE(refused.size(), 0);
    m_b->send(u"@_*T;PC-B;127.0.0.3"_s);
    // Lines and the end only from the partner.
    m_c->send(u"@_*I;PC-C;127.0.0.11;intruder"_s);
    m_c->send(u"@_*X;"_s);
    m_b->send(u"@_*I;PC-B;127.0.0.4;spoofed"_s);
    QVERIFY(m_log->lines().isEmpty());
    // A request whose field 3 is not its sender; a withdrawal by a third.
    m_c->send(u"@_*J;PC-C;127.0.0.3"_s);
    QVERIFY(!chat.hasRequest());
    m_c->send(u"@_*J;PC-C;127.0.0.11"_s);
    m_b->send(u"@_*V;"_s);
    QVERIFY(chat.hasRequest());
    // Fields missing or junk.
    for (const char *junk : {"@_*J", "@_*J;", "@_*T;;", "@_*I;;;", "@_*C;x"})
        m_c->send(QString::fromLatin1(junk));
    QVERIFY(chat.isChatting());
}

QTEST_GUILESS_MAIN(tst_ChatSession)
#include "tst_chatsession.moc"
