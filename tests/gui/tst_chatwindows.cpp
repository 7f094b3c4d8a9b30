#include "chat/chatsession.h"
#include "chatrequestdialog.h"
#include "chatwindow.h"
#include "coreinternals.h"
#include "formhost.h"
#include "loopbackcoreoptions.h"
#include "messaging/cp949codec.h"
#include "scriptedprompter.h"
#include "testports.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkDatagram>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>
#include <QToolButton>
#include <QUdpSocket>

using namespace corvina;
using namespace Qt::StringLiterals;

namespace {

quint16 testPort()
{
    return ::testPort(9041);
}

} // namespace

// The three chat windows over the core's session: what they show, that
// what peers send stays plain text, and that one dialog serves every request.
class tst_ChatWindows : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void chatWindow();
    void requestDialogLifeAndFlood();
    void waitingWindow();

private:
    void fromPeer(const QString &text, const QString &address = u"127.0.0.3"_s);

    QTemporaryDir *m_dir = nullptr;
    ScriptedPrompter *m_prompter = nullptr;
    FormHost *m_host = nullptr;
};

void tst_ChatWindows::init()
{
    m_dir = new QTemporaryDir;
    const QHostAddress a(u"127.0.0.2"_s);
    const CoreOptions o = loopbackCoreOptions(m_dir->path(), a, u"PC-A"_s, testPort(), {a});
    m_prompter = new ScriptedPrompter;
    m_host = new FormHost(o, *m_prompter);
    m_host->form.show();
    QTRY_VERIFY(CoreInternals::endpoint(m_host->core).isSendOpen());
}

void tst_ChatWindows::cleanup()
{
    delete m_host;
    delete m_prompter;
    delete m_dir;
}

void tst_ChatWindows::fromPeer(const QString &text, const QString &address)
{
    QUdpSocket socket;
    QVERIFY(socket.bind(QHostAddress(address), 0));
    // Handled once the endpoint has passed it on: this connection is the
    // endpoint's last receiver, after the program's own. This datagram,
    // not another that came meanwhile (the program's own broadcasts).
    bool handled = false;
    QObject watching;
    connect(&CoreInternals::endpoint(m_host->core), &PeerEndpoint::datagramReceived, &watching,
            [&](const PeerDatagram &got) { handled |= got.text == text; });
    socket.writeDatagram(cp949::encode(text), QHostAddress(u"127.0.0.2"_s), testPort());
    QTRY_VERIFY_WITH_TIMEOUT(handled, 5000);
    // What its handling posted (a window to show, a dialog to fill) runs now.
    QCoreApplication::processEvents();
}

void tst_ChatWindows::chatWindow()
{
    ChatWindow &window = m_host->form.chatWindow();
    QCOMPARE(window.windowTitle(), u"1:1 채팅"_s);
    QCOMPARE(window.size(), QSize(282, 406));
    QVERIFY(window.findChild<QToolButton *>(u"showNamesButton"_s)->isChecked());
    QVERIFY(window.findChild<QToolButton *>(u"colourLinesButton"_s)->isChecked());
    QCOMPARE(window.findChild<QPushButton *>(u"leaveButton"_s)->text(), u"끝내기"_s);

    m_host->core.chat().request(u"127.0.0.3"_s);
    fromPeer(u"@_*T;PC-B;127.0.0.3"_s);
    QVERIFY(window.isVisible());
    fromPeer(u"@_*I;PC-B;127.0.0.3;<b>bold</b> <img src=x> <a href=y>link</a>"_s);
    fromPeer(u"@_*I;PC-B;127.0.0.3;second"_s);
    auto *log = window.findChild<QTextEdit *>(u"chatLog"_s);
    QCOMPARE(window.logText(), u"PC-B> <b>bold</b> <img src=x> <a href=y>link</a>\nPC-B> second"_s);
    // Shown as characters, not markup: rich text would have written a
    // weight, an image and an anchor into the document.
    const QString html = log->toHtml();
    QVERIFY2(html.contains(u"&lt;b&gt;bold&lt;/b&gt;"_s), qPrintable(html));
    QVERIFY2(!html.contains(u"font-weight:700"_s) && !html.contains(u"<img"_s) &&
                 !html.contains(u"<a href"_s),
             qPrintable(html));
    // The second line took the sender's colour (.3: blue).
    QTextCursor cursor(log->document()->lastBlock());
    cursor.movePosition(QTextCursor::EndOfBlock);
    QCOMPARE(cursor.charFormat().foreground().color(), QColor(0, 0, 255));

    auto *input = window.findChild<QLineEdit *>(u"lineEdit"_s);
    input->setText(u"   "_s);
    QTest::keyClick(input, Qt::Key_Return);
    QCOMPARE(input->text(), u"   "_s); // not sent, kept
    input->setText(u"hi"_s);
    QTest::keyClick(input, Qt::Key_Return);
    QCOMPARE(input->text(), QString());
    QVERIFY(window.logText().endsWith(u"PC-A> hi"_s));

    window.findChild<QPushButton *>(u"leaveButton"_s)->click();
    QVERIFY(!window.isVisible());
    QVERIFY(!m_host->core.chat().isChatting());
    QCOMPARE(window.logText(), QString());
}

void tst_ChatWindows::requestDialogLifeAndFlood()
{
    // Many requesters at once: one dialog, showing the last of them.
    for (int i = 3; i < 23; ++i)
        fromPeer(u"@_*J;PC-%1;127.0.0.%1"_s.arg(i), u"127.0.0.%1"_s.arg(i));
    ChatRequestDialog *dialog = m_host->form.requestDialog();
    QVERIFY(dialog);
    const QWidgetList windows = QApplication::topLevelWidgets();
    QCOMPARE(
        std::count_if(windows.begin(), windows.end(),
                      [](QWidget *w) { return qobject_cast<ChatRequestDialog *>(w) != nullptr; }),
        1);
    QCOMPARE(dialog->windowTitle(), u"1:1 채팅 신청이 왔습니다"_s);
    QCOMPARE(dialog->findChild<QLabel *>(u"titleLabel"_s)->text(), u"PC-22(127.0.0.22)님께서"_s);
    QVERIFY(dialog->isVisible());
    QCOMPARE(m_prompter->beeps, 20);

    // Escape refuses and hides the dialog; it stays for the next request.
    QTest::keyClick(dialog, Qt::Key_Escape);
    QVERIFY(!dialog->isVisible());
    QCOMPARE(m_host->form.requestDialog(), dialog);
    // A withdrawal by the requester shown destroys it.
    fromPeer(u"@_*J;PC-3;127.0.0.3"_s);
    fromPeer(u"@_*V;"_s, u"127.0.0.3"_s);
    QTRY_VERIFY(!m_host->form.requestDialog());

    // A name of 3,000 characters keeps the dialog and its buttons on screen.
    fromPeer(u"@_*J;"_s + QString(3000, u'W') + u";127.0.0.3"_s);
    QTRY_VERIFY(m_host->form.requestDialog() && m_host->form.requestDialog()->isVisible());
    QVERIFY2(m_host->form.requestDialog()->width() < 800,
             qPrintable(QString::number(m_host->form.requestDialog()->width())));
}

void tst_ChatWindows::waitingWindow()
{
    m_host->core.chat().request(u"127.0.0.3"_s);
    QWidget *waiting = nullptr;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w->objectName() == u"chatWaitWindow")
            waiting = w;
    }
    QVERIFY(waiting);
    QVERIFY(waiting->isVisible());
    QCOMPARE(waiting->size(), QSize(330, 50));
    QCOMPARE(waiting->windowTitle(), u"1:1 채팅 신청"_s);
    QVERIFY(waiting->windowFlags() & Qt::FramelessWindowHint);
    QCOMPARE(waiting->findChild<QLabel *>(u"waitLabel"_s)->text(),
             u"상대방의 응답을 기다리고 있습니다"_s);
    fromPeer(u"@_*C;PC-B;127.0.0.3"_s);
    QVERIFY(!waiting->isVisible());
    // The window words the refusal and the time-out, in the system's texts.
    // Outcomes, not errors: the status tells them, no box.
    QVERIFY(m_prompter->informations.isEmpty());
    QCOMPARE(m_host->form.statusText(), u"PC-B(127.0.0.3)님이 1:1 채팅를 거절하셨습니다."_s);
    m_host->core.chat().request(u"127.0.0.3"_s);
    QVERIFY(waiting->isVisible());
    m_host->core.chat().onRequestTimeout();
    QVERIFY(!waiting->isVisible());
    QCOMPARE(m_host->form.statusText(), u"대기시간 초과로 1:1 채팅신청이 취소되었습니다"_s);
    QVERIFY(m_prompter->informations.isEmpty());

    // Cancel takes the request back at once.
    m_host->core.chat().request(u"127.0.0.3"_s);
    QVERIFY(waiting->isVisible());
    waiting->findChild<QPushButton *>(u"cancelButton"_s)->click();
    QVERIFY(!waiting->isVisible());
    QVERIFY(!m_host->core.chat().isWaiting());
}

QTEST_MAIN(tst_ChatWindows)
#include "tst_chatwindows.moc"
