#include "app/corvinacore.h"
#include "coreinternals.h"
#include "furtheraddressdialog.h"
#include "loopbackcoreoptions.h"
#include "networkcheckwindow.h"
#include "testports.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

using namespace corvina;
using namespace Qt::StringLiterals;

// The further-address dialog and the network check window over a started
// core on a loopback address.
class tst_NetworkWindows : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void furtherAddressDialog();
    void networkCheckWindow();

private:
    std::unique_ptr<QTemporaryDir> m_dir; // a settings file of its own for each test
    std::unique_ptr<CorvinaCore> m_core;
};

void tst_NetworkWindows::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    CoreOptions options =
        loopbackCoreOptions(m_dir->path(), QHostAddress(u"127.0.0.2"_s), u"PC-A"_s, testPort(12),
                            {QHostAddress(u"127.0.0.2"_s)});
    m_core = std::make_unique<CorvinaCore>(options);
    m_core->resolvePaths();
    QCOMPARE(m_core->startUp(), CorvinaCore::StartupResult::Started);
}

void tst_NetworkWindows::cleanup()
{
    m_core.reset();
    m_dir.reset();
}

void tst_NetworkWindows::furtherAddressDialog()
{
    FurtherAddressDialog dialog(*m_core);
    QCOMPARE(dialog.windowTitle(), u"추가 주소"_s);
    auto *line = dialog.findChild<QLineEdit *>(u"addressEdit"_s);
    auto *list = dialog.findChild<QListWidget *>(u"addressList"_s);
    const struct
    {
        QString text;
        bool taken;
        QString told;
    } cases[] = {
        {u"10.2.0.0/16"_s, true, {}},
        {u"10.2.0.15"_s, true, {}},
        {u"10.2.7.7/16"_s, false, u"이미 목록에 있습니다: 10.2.0.0/16"_s},
        {u"10.0.0.0/8"_s, false, u"/16보다 넓은"_s},
        {u"<b>pc</b>"_s, false, u"주소 형식이 올바르지 않습니다"_s},
    };
    for (const auto &c : cases) {
        line->setText(c.text);
        QCOMPARE(dialog.addEntered(), c.taken);
        QVERIFY2(dialog.problemText().contains(c.told), qPrintable(dialog.problemText()));
    }
    QCOMPARE(list->count(), 2);
    QCOMPARE(list->item(0)->text(), u"10.2.0.0/16  (방송 주소 10.2.255.255)"_s);
    list->item(0)->setSelected(true);
    dialog.removeSelected();
    QCOMPARE(list->count(), 1);

    // A line typed but not added goes in with "확인"; the list takes effect at once.
    line->setText(u"10.3.0.0/24"_s);
    dialog.findChild<QPushButton *>(u"okButton"_s)->click();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(CoreInternals::endpoint(*m_core).furtherTargets(),
             (QList<QHostAddress>{QHostAddress(u"10.2.0.15"_s), QHostAddress(u"10.3.0.255"_s)}));

    // A refused line keeps the dialog open and the list as it was.
    FurtherAddressDialog again(*m_core);
    again.findChild<QLineEdit *>(u"addressEdit"_s)->setText(u"junk"_s);
    again.accept();
    QVERIFY(again.result() != int(QDialog::Accepted));
    QCOMPARE(m_core->furtherAddresses().size(), 2);
}

void tst_NetworkWindows::networkCheckWindow()
{
    NetworkCheckWindow window(*m_core);
    QCOMPARE(window.windowTitle(), u"네트워크 점검"_s);
    window.show();
    m_core->announceNow(); // heard by this computer itself
    QTRY_COMPARE(m_core->networkCheck().recentlyHeard().size(), 1);
    window.onRecheckClicked();
    QCOMPARE(window.findChild<QLabel *>(u"localIpLabel"_s)->text(), u"127.0.0.2"_s);
    QCOMPARE(window.findChild<QLabel *>(u"furtherLabel"_s)->text(), u"없음"_s);
    // A core on a loopback address has no LAN address to be heard on.
    QTRY_VERIFY_WITH_TIMEOUT(window.checkLines().first().startsWith(
                                 u"이 컴퓨터의 받기\t문제\t이 컴퓨터에 LAN 주소가 없습니다"_s),
                             3000);
    QVERIFY(window.checkLines().at(1).startsWith(u"파일서버 포트\t"_s));
    // The receive buffer is judged against what a burst of answers needs.
    const QString buffer = window.checkLines().at(2);
    QVERIFY2(buffer.startsWith(u"받기 버퍼\t정상\t"_s) || buffer.startsWith(u"받기 버퍼\t주의\t"_s),
             qPrintable(buffer));
    QCOMPARE(buffer.contains(u"sudo sysctl -w net.core.rmem_max=4194304"_s),
             CoreInternals::endpoint(*m_core).receiveBufferBytes() <
                 2 * PeerEndpoint::ReceiveBufferRequest);

    // A name is no address: refused at once, and the detail says why.
    window.findChild<QComboBox *>(u"probeCombo"_s)->setCurrentText(u"pc-two"_s);
    window.onProbeClicked();
    QTRY_COMPARE(window.checkLines().size(), 4);
    QTRY_VERIFY(window.checkLines().last().startsWith(u"컴퓨터 pc-two\t문제\t주소 형식이"_s));
    QVERIFY(window.findChild<QLabel *>(u"detailLabel"_s)->text().contains(u"주소 형식이"_s));
    QVERIFY(window.findChild<QPushButton *>(u"probeButton"_s)->isEnabled());
    // The computer itself is among those heard.
    const auto *heard = window.findChild<QTreeWidget *>(u"heardList"_s);
    QCOMPARE(heard->topLevelItemCount(), 1);
    QCOMPARE(heard->topLevelItem(0)->text(1), u"PC-A"_s);
}

QTEST_MAIN(tst_NetworkWindows)
#include "tst_networkwindows.moc"
