#include "diagnostics/pingrun.h"
#include "pingwindow.h"
#include "platform/icmpecho.h"
#include "scriptedprompter.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using namespace corvina;
using namespace Qt::StringLiterals;

namespace {

// Each echo times out after the given time (a computer that is down).
class SilentEcho : public EchoService
{
public:
    bool opens = true;
    int delayMs = 50;
    bool open() override { return opens; }
    // Ignores its arguments and answers later from the event loop, as a real service would. With
    // this object as the timer's context, a reply still pending when the service is destroyed is
    // dropped.
    void send(const QHostAddress &, const QByteArray &, int, int) override
    {
        EchoReply reply;
        reply.status = IpStatus::RequestTimedOut;
        QTimer::singleShot(delayMs, this, [this, reply] { Q_EMIT finished(reply); });
    }
};

} // namespace

// The ping window: its frame, the automatic first run, a close during a
// run, and a set-up that fails; plus one real echo on loopback.
class tst_PingWindow : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void firstRunAndClosingDuringARun();
    void setUpFailure();
    void realEchoOnLoopback();
};

void tst_PingWindow::firstRunAndClosingDuringARun()
{
    ScriptedPrompter prompter;
    auto *echo = new SilentEcho;
    PingWindow window(std::make_unique<PingRun>(std::unique_ptr<EchoService>(echo)), u" PC-TWO "_s,
                      u" 10.77.0.12 "_s, prompter);
    QCOMPARE(window.windowTitle(), u"PC-TWO (10.77.0.12) - PING"_s);
    QCOMPARE(window.size(), QSize(407, 371));
    auto *run = window.findChild<QPushButton *>(u"startButton"_s);
    auto *exit = window.findChild<QPushButton *>(u"closeButton"_s);
    auto *output = window.findChild<QPlainTextEdit *>(u"output"_s);
    QCOMPARE(run->text(), u"시작"_s);
    QCOMPARE(window.findChild<QPushButton *>(u"stopButton"_s)->text(), u"중지"_s);
    QCOMPARE(exit->text(), u"닫기"_s);

    window.show();
    QTRY_VERIFY(window.run().isRunning()); // the first run starts by itself
    QVERIFY(!run->isEnabled());
    QVERIFY(!window.isModal()); // the program stays usable meanwhile
    QVERIFY(exit->isEnabled()); // and the window can be closed during the run
    QTRY_VERIFY(output->toPlainText().contains(u"응답없음: Request timed out"_s));
    // Escape stops the run; the window closes once its statistics are out.
    QTest::keyClick(&window, Qt::Key_Escape);
    QVERIFY(window.isVisible());
    QTRY_VERIFY(!window.isVisible());
    QVERIFY(output->toPlainText().contains(u"PING Statistics for 10.77.0.12"_s));
    QVERIFY(!window.run().isRunning());
}

void tst_PingWindow::setUpFailure()
{
    ScriptedPrompter prompter;
    auto *echo = new SilentEcho;
    // Set before the window is shown, since showing it is what starts the set-up.
    echo->opens = false;
    PingWindow window(std::make_unique<PingRun>(std::unique_ptr<EchoService>(echo)), u"PC"_s,
                      u"10.0.0.1"_s, prompter);
    window.show();
    QTRY_COMPARE(prompter.informations, QStringList{u"응답없음: ICMP 핸들을 생성할 수 없습니다"_s});
    QVERIFY(!window.findChild<QPushButton *>(u"startButton"_s)->isEnabled());
    QVERIFY(!window.findChild<QPushButton *>(u"stopButton"_s)->isEnabled());
    QVERIFY(window.findChild<QPlainTextEdit *>(u"output"_s)->toPlainText().isEmpty());
    window.hide();
    window.show(); // later activations repeat nothing
    // Gives a wrongly repeated start time to report itself; without the wait the count below would
    // be read too early.
    QTest::qWait(50);
    QCOMPARE(prompter.informations.size(), 1);
}

void tst_PingWindow::realEchoOnLoopback()
{
    auto *echo = new IcmpEcho;
    if (!echo->open()) {
        // No PingRun owns the echo yet at this point, and QSKIP returns from the test.
        delete echo;
        QSKIP("this user may open no ICMP socket here");
    }
    PingRun ping{std::unique_ptr<EchoService>(echo)};
    QString failure;
    QVERIFY(ping.setUp(&failure));
    ping.start(u"127.0.0.1"_s);
    QTRY_VERIFY_WITH_TIMEOUT(!ping.isRunning(), 10000);
    const QStringList out = ping.output();
    QCOMPARE(out.size(), 16);
    QVERIFY2(out[2].startsWith(u"127.0.0.1 로부터 응답: 바이트=56, 시간="_s), qPrintable(out[2]));
    QVERIFY(out[2].endsWith(u"TTL=64"_s));
    QCOMPARE(out[14], u"10 packets transmitted, 10 packets received, 0% packet loss"_s);
}

QTEST_MAIN(tst_PingWindow)
#include "tst_pingwindow.moc"
