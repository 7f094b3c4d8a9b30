/*
 * Runs PingRun against a scripted echo service instead of the network and compares its whole
 * output, line by line, with exact expected text. A test hands a ScriptedEcho to PingRun, calls
 * setUp and then start, and lets the event loop deliver one finished signal for each send until
 * isRunning turns false. The data rows pair replies with the lines and statistics they must
 * produce, while status texts are checked directly through icmpStatusText.
 */
#include "diagnostics/pingrun.h"

#include <QTest>
#include <QTimer>

using namespace corvina;
using namespace Qt::StringLiterals;

namespace {

// Answers each echo from a script, from the event loop.
class ScriptedEcho : public EchoService
{
public:
    QList<EchoReply> replies; // in order; past the end: time-outs
    bool opens = true;
    int sent = 0;
    QByteArray lastData;
    int lastTtl = 0;
    int lastWait = 0;

    bool open() override { return opens; }
    void send(const QHostAddress &to, const QByteArray &data, int ttl, int waitMs) override
    {
        ++sent;
        lastData = data;
        lastTtl = ttl;
        lastWait = waitMs;
        EchoReply reply;
        // An exhausted script leaves this reply in place, so a row need list only the echoes that
        // matter: one scripted reply in a run of ten is followed by nine time-outs.
        reply.status = IpStatus::RequestTimedOut;
        if (!replies.isEmpty())
            reply = replies.takeFirst();
        // Scripted successes name no sender; the pinged address fills in, which is why replyOf
        // takes no address.
        if (reply.replied && reply.from.isNull())
            reply.from = to;
        // The zero timer emits finished after send has returned. Emitting directly would re-enter
        // the caller in the middle of its own send. With this as context, a pending answer is
        // dropped if the echo is destroyed first.
        QTimer::singleShot(0, this, [this, reply] { Q_EMIT finished(reply); });
    }
};

// The default size and TTL match the fixed 바이트=56 and TTL=64 in the expected lines of runs_data;
// change them together.
EchoReply replyOf(quint32 ms, quint16 size = 56, quint8 ttl = 64)
{
    EchoReply r;
    r.replied = true;
    r.timeMs = ms;
    r.dataSize = size;
    r.ttl = ttl;
    return r;
}

EchoReply failure(int status)
{
    EchoReply r;
    r.status = status;
    return r;
}

} // namespace

// The ping tool's run: its lines and statistics, from a scripted echo.
class tst_PingRun : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void statusTexts_data();
    void statusTexts();
    void runs_data();
    void runs();
    void stopDuringTheThirdEcho();
    void setUpFailure();

private:
    QStringList run(ScriptedEcho *echo, const QString &target);
};

void tst_PingRun::statusTexts_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("text");
    // Codes 11001 to 11022 run without a gap and 11050 stands apart, so 11023 probes the first
    // code past the run. It, -1 and 10060 must share one fallback text.
    const QList<std::pair<int, const char *>> table = {
        {0, "Success"},
        {11001, "Buffer too small"},
        {11002, "Destination net unreachable"},
        {11003, "Destination host unreachable"},
        {11004, "Destination protocol unreachable"},
        {11005, "Destination port unreachable"},
        {11006, "No resources"},
        {11007, "Bad Option"},
        {11008, "Hardware Error"},
        {11009, "Packet too big"},
        {11010, "Request timed out"},
        {11011, "Bad request"},
        {11012, "Bad route"},
        {11013, "TTL expired in transit"},
        {11014, "TTL expired in reassembly"},
        {11015, "Parameter problem"},
        {11016, "Source quench"},
        {11017, "Option too big"},
        {11018, "Bad destination"},
        {11019, "Address deleted"},
        {11020, "Specified MTU change"},
        {11021, "MTU change"},
        {11022, "Unload"},
        {11050, "General failure"},
        {11023, "Not a Socket error"},
        {-1, "Not a Socket error"},
        {10060, "Not a Socket error"},
    };
    for (const auto &[code, text] : table)
        QTest::newRow(QByteArray::number(code).constData()) << code << QString::fromLatin1(text);
}

void tst_PingRun::statusTexts()
{
    QFETCH(int, code);
    QFETCH(QString, text);
    QCOMPARE(icmpStatusText(code), text);
}

// Takes ownership of echo, so callers must not touch it afterwards and need a new one for each
// call. A failed setUp or a run that exceeds two seconds comes back as a one-line list, which
// makes the caller's comparison fail with a readable message.
QStringList tst_PingRun::run(ScriptedEcho *echo, const QString &target)
{
    PingRun ping{std::unique_ptr<EchoService>(echo)};
    QString failure;
    if (!ping.setUp(&failure))
        return {failure};
    ping.start(target);
    if (!QTest::qWaitFor([&ping] { return !ping.isRunning(); }, 2000))
        return {u"the run did not end"_s};
    return ping.output();
}

void tst_PingRun::runs_data()
{
    QTest::addColumn<QList<EchoReply>>("replies");
    QTest::addColumn<QString>("target");
    QTest::addColumn<QStringList>("lines"); // after the heading and its empty line
    QTest::addColumn<QStringList>("statistics");

    const QString head = u"10.0.0.7 로부터 응답: 바이트=56, 시간=%1ms, TTL=64"_s;
    QList<EchoReply> ten;
    QStringList tenLines;
    for (int i = 0; i < 10; ++i) {
        ten << replyOf(quint32(i + 1));
        tenLines << head.arg(i + 1);
    }
    // The times 1 to 10 add up to 55, and 55 / 10 = 5.5 is expected as 5: the average is cut, not
    // rounded.
    QTest::newRow("ten replies")
        << ten << u"10.0.0.7"_s << tenLines
        << QStringList{u"10 packets transmitted, 10 packets received, 0% packet loss"_s,
                       u"round-trip (ms) min/avg/max = 1/5/10"_s};
    QTest::newRow("ten time-outs")
        << QList<EchoReply>{} << u"10.0.0.7"_s << QStringList(10, u"응답없음: Request timed out"_s)
        << QStringList{u"10 packets transmitted, 0 packets received, 100% packet loss"_s,
                       u"round-trip (ms) min/avg/max = 0/0/0"_s};
    QList<EchoReply> seven;
    QStringList sevenLines;
    // Six times 1 plus 8 is 14, and 14 / 7 = 2. Dividing by all ten echoes would give 1, so this
    // row shows that the average covers only the replies received.
    for (quint32 ms : {1u, 1u, 1u, 1u, 1u, 1u, 8u}) {
        seven << replyOf(ms);
        sevenLines << head.arg(ms);
    }
    seven << failure(11010) << failure(11003) << failure(12345);
    sevenLines << u"응답없음: Request timed out"_s << u"응답없음: Destination host unreachable"_s
               << u"응답없음: Not a Socket error"_s;
    QTest::newRow("seven replies of 1 to 8 ms")
        << seven << u"10.0.0.7"_s << sevenLines
        << QStringList{u"10 packets transmitted, 7 packets received, 30% packet loss"_s,
                       u"round-trip (ms) min/avg/max = 1/2/8"_s};
    // A reply with no data counts as received, hence 90% loss, but its 3 ms must stay out of the
    // round-trip figures. The blanks around the target check that the output uses the trimmed
    // address.
    QList<EchoReply> empty{replyOf(3, 0)};
    QTest::newRow("a reply without data")
        << empty << u" 10.0.0.7 "_s
        << (QStringList{u"10.0.0.7 로부터 응답: Non-recoverable error(11003)"_s}
            << QStringList(9, u"응답없음: Request timed out"_s))
        << QStringList{u"10 packets transmitted, 1 packets received, 90% packet loss"_s,
                       u"round-trip (ms) min/avg/max = 0/0/0"_s};
}

void tst_PingRun::runs()
{
    QFETCH(QList<EchoReply>, replies);
    QFETCH(QString, target);
    QFETCH(QStringList, lines);
    QFETCH(QStringList, statistics);
    auto *echo = new ScriptedEcho;
    echo->replies = replies;
    const QStringList output = run(echo, target);
    const QString address = target.trimmed();
    // Layout of a full run: heading, empty line, ten echo lines, empty line, statistics title and
    // two statistics lines, 16 in all.
    QStringList expected{u"56바이트의 데이터를 가진 "_s + address + u" 를 Ping 하는 중:"_s,
                         QString()};
    expected << lines << QString() << u"PING Statistics for "_s + address << statistics;
    QCOMPARE(output, expected);
}

void tst_PingRun::stopDuringTheThirdEcho()
{
    auto *echo = new ScriptedEcho;
    PingRun ping{std::unique_ptr<EchoService>(echo)};
    QString failure;
    QVERIFY(ping.setUp(&failure));
    int lines = 0;
    connect(&ping, &PingRun::lineAdded, this, [&] {
        // The stop comes once the third echo is under way.
        if (++lines == 4)
            QTimer::singleShot(0, &ping, &PingRun::stop);
    });
    ping.start(u"10.0.0.7"_s);
    QTRY_VERIFY(!ping.isRunning());
    // Reading echo is valid here because ping owns it and is still alive.
    QCOMPARE(echo->sent, 3);
    QVERIFY(
        ping.output().contains(u"3 packets transmitted, 0 packets received, 100% packet loss"_s));
    QCOMPARE(echo->lastData, QByteArray(56, char(0xAA)));
    QCOMPARE(echo->lastTtl, 255);
    QCOMPARE(echo->lastWait, 3000);

    // A new run starts afresh.
    echo->replies = {replyOf(4)};
    ping.start(u"10.0.0.7"_s);
    QTRY_VERIFY(!ping.isRunning());
    // Index 2 is the first echo line, after the heading and the empty line. Had the first run's
    // output been kept, a time-out would stand there and the size would exceed 16.
    QCOMPARE(ping.output().value(2), u"10.0.0.7 로부터 응답: 바이트=56, 시간=4ms, TTL=64"_s);
    QCOMPARE(ping.output().size(), 16);
}

void tst_PingRun::setUpFailure()
{
    auto *echo = new ScriptedEcho;
    echo->opens = false;
    QCOMPARE(run(echo, u"10.0.0.7"_s), QStringList{u"응답없음: ICMP 핸들을 생성할 수 없습니다"_s});
    // The targets are empty, one part short, a name, out of range in the last part, and IPv6. Here
    // setUp succeeds and the refusal comes from start, unlike the case above.
    for (const QString &bad : {u""_s, u"10.0.0"_s, u"PC-TWO"_s, u"10.0.0.300"_s, u"::1"_s}) {
        // That line and nothing else: no echo, no statistics.
        QCOMPARE(run(new ScriptedEcho, bad),
                 QStringList{u"NT의 IP를 알 수 없습니다.  NT 주소를 확인하세요."_s});
    }
}

// The guiless main still creates a QCoreApplication, whose event loop the zero timers need, but
// requires no display.
QTEST_GUILESS_MAIN(tst_PingRun)
#include "tst_pingrun.moc"
