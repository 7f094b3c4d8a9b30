#include "chatrequestdialog.h"
#include "coreinternals.h"
#include "desktoppresence.h"
#include "formhost.h"
#include "loopbackcoreoptions.h"
#include "platform/autostart.h"
#include "privatebus.h"
#include "scriptedprompter.h"
#include "sharesettingspage.h"
#include "testports.h"

#include <QAction>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QUdpSocket>
#include <QUrl>

using namespace corvina;
using namespace Qt::StringLiterals;

namespace {

// The desktop's notification service, as far as the program uses it.
class FakeNotifications : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    QStringList summaries;
    QStringList bodies;

public Q_SLOTS:
    // Q_SCRIPTABLE is what ExportScriptableSlots looks for, and the class info above gives the
    // interface name callers use; without either the call would not arrive. The parameter types
    // fix the D-Bus signature, so the unused ones must stay. The returned id is the count so far:
    // 1 for the first notification after init() has cleared the lists.
    Q_SCRIPTABLE uint Notify(const QString &, uint, const QString &, const QString &summary,
                             const QString &body, const QStringList &, const QVariantMap &, int)
    {
        summaries.append(summary);
        bodies.append(body);
        return uint(summaries.size());
    }
};

} // namespace

// The program on a desktop all day: the tray and the close, notifications
// on a session bus of the test's own, starting at login, dropped files.
class tst_DesktopPresence : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void closingWithATray();
    void closingWithoutATray();
    void startAtLogin();
    void desktopExecArgument_data();
    void desktopExecArgument();
    void chatRequestsNotifyOnce();
    void failedDownloadAndFinishedQueueNotify();
    void droppedFilesAndFolders();

private:
    PrivateBus m_bus;
    QString m_busAddress;
    FakeNotifications m_service;
    QTemporaryDir *m_dir = nullptr;
    ScriptedPrompter *m_prompter = nullptr;
    FormHost *m_host = nullptr;
};

void tst_DesktopPresence::initTestCase()
{
    if (!m_bus.start())
        return;
    m_busAddress = m_bus.address();
    // Qt keeps bus connections by name. The service uses "notifications" and the window "program",
    // so a notification really crosses the bus between two connections.
    QDBusConnection service = QDBusConnection::connectToBus(m_busAddress, u"notifications"_s);
    QVERIFY(service.registerObject(u"/org/freedesktop/Notifications"_s, &m_service,
                                   QDBusConnection::ExportScriptableSlots));
    QVERIFY(service.registerService(u"org.freedesktop.Notifications"_s));
}

void tst_DesktopPresence::init()
{
    m_dir = new QTemporaryDir;
    m_prompter = new ScriptedPrompter;
    CoreOptions o = loopbackCoreOptions(m_dir->path(), QHostAddress(u"127.0.0.2"_s), u"PC-A"_s,
                                        testPort(6171), {QHostAddress(u"127.0.0.2"_s)});
    m_host = new FormHost(o, *m_prompter);
    m_host->form.startUpOnce();
    m_host->form.presence().setNotificationBus(
        QDBusConnection::connectToBus(m_busAddress, u"program"_s));
    // The service outlives the window, so texts left by the previous test would otherwise be
    // counted in this one.
    m_service.summaries.clear();
    m_service.bodies.clear();
}

void tst_DesktopPresence::cleanup()
{
    delete m_host;
    delete m_prompter;
    delete m_dir;
}

void tst_DesktopPresence::closingWithATray()
{
    MainWindow &window = m_host->form;
    window.presence().setTrayAvailable(true); // as where the desktop has a tray
    window.show();
    QVERIFY(window.close() == false); // the close is refused: the window hides
    QVERIFY(!window.isVisible());
    QVERIFY(CoreInternals::endpoint(m_host->core).isReceiveOpen()); // the program runs on
    QTRY_COMPARE(m_service.summaries, QStringList{u"코르비나는 계속 실행됩니다"_s});
    window.show();
    window.close();
    // Leaves time for a second notification to arrive; an immediate check would pass even if one
    // were on its way.
    QTest::qWait(100);
    QCOMPARE(m_service.summaries.size(), 1); // told once only

    // The choice in the file menu: close ends the program again.
    QAction *closeToTray = window.findChild<QAction *>(u"closeToTrayAction"_s);
    QVERIFY(closeToTray->isChecked());
    closeToTray->setChecked(false);
    window.show();
    window.close();
    QVERIFY(!CoreInternals::endpoint(m_host->core).isReceiveOpen());
    QFile ini(m_host->core.env().iniPath);
    QVERIFY(ini.open(QIODevice::ReadOnly));
    // CloseToTray=0 comes from the unchecked action, TrayNoticeShown=1 from the notice at the
    // first close. The match is on exact bytes, so the order of the keys counts too.
    QVERIFY(ini.readAll().contains("[DESKTOP]\nCloseToTray=0\nTrayNoticeShown=1\n"));
}

void tst_DesktopPresence::closingWithoutATray()
{
    MainWindow &window = m_host->form;
    window.presence().setTrayAvailable(false);
    window.show();
    window.close();
    QVERIFY(!CoreInternals::endpoint(m_host->core).isReceiveOpen());

    // "끝내기" of the tray ends the program whatever the choice.
    cleanup();
    // The first program has ended, so a second one is built by hand; Qt Test's own cleanup() later
    // frees it. The reference window died with the old host, hence m_host->form from here on.
    init();
    m_host->form.presence().setTrayAvailable(true);
    m_host->form.show();
    // The entry is found by its position, so it has to stay the last in the tray menu.
    m_host->form.presence().trayMenu()->actions().last()->trigger();
    QVERIFY(!CoreInternals::endpoint(m_host->core).isReceiveOpen());
}

void tst_DesktopPresence::startAtLogin()
{
    QAction *login = m_host->form.findChild<QAction *>(u"startAtLoginAction"_s);
    const QString entry = autostartEntryPath(m_host->core.options().configHome);
    QVERIFY(!login->isChecked());
    login->setChecked(true);
    QVERIFY(QFile::exists(entry));
    QFile file(entry);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    QVERIFY2(text.contains(" --minimized\n"), text.constData());
    const QString validator = QStandardPaths::findExecutable(u"desktop-file-validate"_s);
    // The check against the desktop entry format runs where the validator is installed; elsewhere
    // the test goes on without it.
    if (!validator.isEmpty()) {
        QProcess check;
        check.start(validator, {entry});
        QVERIFY(check.waitForFinished(10000));
        QVERIFY2(check.exitCode() == 0, check.readAllStandardOutput().constData());
    }
    login->setChecked(false);
    QVERIFY(!QFile::exists(entry));
}

void tst_DesktopPresence::desktopExecArgument_data()
{
    QTest::addColumn<QString>("argument");
    QTest::addColumn<QString>("exec");
    QTest::newRow("plain") << u"/usr/bin/corvina"_s << u"/usr/bin/corvina"_s;
    QTest::newRow("a blank") << u"/opt/my apps/corvina"_s << u"\"/opt/my apps/corvina\""_s;
    // The expected value is "/opt/\\$x%%y/corvina", quotes included. The dollar is escaped for the
    // quoted argument and that backslash is doubled for the string value; the percent is doubled
    // because a single one starts a field code.
    QTest::newRow("a dollar and a percent")
        << u"/opt/$x%y/corvina"_s << u"\"/opt/\\\\$x%%y/corvina\""_s;
}

void tst_DesktopPresence::desktopExecArgument()
{
    QFETCH(QString, argument);
    QFETCH(QString, exec);
    // The namespace is spelled out because inside this class the plain name means the test
    // function itself.
    QCOMPARE(corvina::desktopExecArgument(argument), exec);
}

void tst_DesktopPresence::chatRequestsNotifyOnce()
{
    QUdpSocket peer;
    QVERIFY(peer.bind(QHostAddress(u"127.0.0.3"_s), testPort(6171)));
    // The window is not the active one (offscreen, nothing is).
    for (int i = 0; i < 50; ++i)
        peer.writeDatagram("@_*J;<b>PC-B</b>;127.0.0.3", QHostAddress(u"127.0.0.2"_s),
                           testPort(6171));
    QTRY_COMPARE(m_service.summaries.size(), 1);
    // Fifty requests were sent, so the wait gives the later ones time to show that they add no
    // notification.
    QTest::qWait(500);
    QCOMPARE(m_service.summaries, QStringList{u"1:1 채팅 신청이 왔습니다"_s});
    // The name as plain text, never markup.
    QCOMPARE(m_service.bodies.first(),
             u"&lt;b&gt;PC-B&lt;/b&gt;(127.0.0.3)님께서 1:1 채팅을 신청하셨습니다"_s);

    // A click on it shows the request dialog.
    m_host->form.requestDialog()->hide();
    // Plays the desktop's part in a click. The id 1 is what Notify() returned for the single
    // notification. Asking for the connection "notifications" gives back the one made in
    // initTestCase(), so the signal comes from the owner of the service name.
    QDBusMessage clicked =
        QDBusMessage::createSignal(u"/org/freedesktop/Notifications"_s,
                                   u"org.freedesktop.Notifications"_s, u"ActionInvoked"_s);
    clicked << uint(1) << u"default"_s;
    QDBusConnection::connectToBus(m_busAddress, u"notifications"_s).send(clicked);
    QTRY_VERIFY(m_host->form.requestDialog()->isVisible());
}

void tst_DesktopPresence::failedDownloadAndFinishedQueueNotify()
{
    // An owner that never answers: the entry fails after its wait, and
    // the queue is done.
    DownloadEngine &engine = m_host->core.downloads();
    QVERIFY(engine
                .addDownload(u"a.bin"_s, u"NOBODY"_s, u"127.0.0.9"_s, u"Z:\\s\\"_s,
                             m_dir->filePath(u"a.bin"_s), true)
                .added());
    engine.runQueue();
    QTRY_COMPARE_WITH_TIMEOUT(m_service.summaries.size(), 2, 10000);
    // The order counts: the failure of the entry is told before the end of the queue, and the
    // first body belongs to that failure.
    QCOMPARE(m_service.summaries, (QStringList{u"다운로드 실패"_s, u"다운로드가 끝났습니다"_s}));
    QCOMPARE(m_service.bodies.first(), u"a.bin: 응답없음"_s);
}

void tst_DesktopPresence::droppedFilesAndFolders()
{
    auto *page = m_host->form.findChild<ShareSettingsPage *>();
    QVERIFY(page);
    const QString file = m_dir->filePath(u"drop/a.txt"_s);
    const QString folder = m_dir->filePath(u"drop/music"_s);
    // Creating drop/music also creates drop, which the file opened next needs.
    QVERIFY(QDir().mkpath(folder));
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.close();
    ShareRegistry &registry = m_host->core.registry();

    page->dropUrls({QUrl::fromLocalFile(file), QUrl::fromLocalFile(folder)}); // a mixed list
    QCOMPARE(registry.count(), 2);
    QCOMPARE(ShareRegistry::fullPath(registry.entry(0)), file);
    QVERIFY(!registry.entry(0).isFolder());
    QCOMPARE(ShareRegistry::fullPath(registry.entry(1)), folder);
    QVERIFY(registry.entry(1).isFolder());

    // Anything but this computer's own files: refused whole, and told.
    const QString other = m_dir->filePath(u"drop/b.txt"_s);
    QFile g(other);
    QVERIFY(g.open(QIODevice::WriteOnly));
    g.close();
    // The local file comes first in the list and would be accepted alone, yet the count stays at
    // 2: one foreign address stops the whole drop before anything is added.
    page->dropUrls({QUrl::fromLocalFile(other), QUrl(u"https://example.org/x.txt"_s)});
    QCOMPARE(registry.count(), 2);
    QCOMPARE(m_prompter->informations.last(),
             u"이 컴퓨터에 있는 파일과 폴더만 공유할 수 있습니다: https://example.org/x.txt"_s);
    page->dropUrls({QUrl(u"smb://server/share/c.txt"_s)});
    QCOMPARE(registry.count(), 2);
}

QTEST_MAIN(tst_DesktopPresence)
#include "tst_desktoppresence.moc"
