#include "common/appenvironment.h"
#include "downloadlistwindow.h"
#include "downloads/downloadengine.h"
#include "messaging/peerendpoint.h"

#include <QHeaderView>
#include <QLabel>
#include <QTableView>
#include <QTest>
#include <QToolButton>

using namespace corvina;
using namespace Qt::StringLiterals;

// The download list window shows the engine's queue and counters and
// enables its buttons by them.
class tst_DownloadListWindow : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void frameAndEmptyList();
    void countersAndButtons();
    void escapeHidesTheWindow();

private:
    template <typename T>
    T *child(DownloadListWindow &form, const char *name)
    {
        return form.findChild<T *>(QLatin1StringView(name));
    }
};

void tst_DownloadListWindow::frameAndEmptyList()
{
    PeerEndpoint endpoint;
    AppEnvironment env;
    DownloadEngine engine(endpoint, env);
    DownloadListWindow form(engine);
    QCOMPARE(form.windowTitle(), u"다운로드 목록"_s);
    QCOMPARE(form.size(), QSize(660, 453));
    auto *list = child<QTableView>(form, "entryList");
    QStringList headers;
    for (int c = 0; c < DownloadQueueModel::ColumnCount; ++c)
        headers << list->model()->headerData(c, Qt::Horizontal).toString();
    QCOMPARE(headers, (QStringList{u"원본 파일명"_s, u"크기"_s, u"받은량"_s, u"진행"_s, u"상태"_s,
                                   u"저장 위치"_s, u"소유자"_s, u"소유자 IP"_s, u"원본 위치"_s,
                                   u"다운방식"_s}));
    QVERIFY(list->horizontalHeader()->isSectionHidden(DownloadQueueModel::ModeColumn));
    for (const char *name : {"stopButton", "startAllButton", "startSelectedButton", "moveUpButton",
                             "moveDownButton", "openButton"})
        QVERIFY2(!child<QToolButton>(form, name)->isEnabled(), name);
    QVERIFY(child<QToolButton>(form, "openFolderButton")->isEnabled());
    QCOMPARE(child<QToolButton>(form, "stopButton")->toolTip(), u"모든 다운로드를 중지합니다."_s);
    QCOMPARE(child<QLabel>(form, "counterPanel0")->text(), u"전체: 0"_s);
}

void tst_DownloadListWindow::countersAndButtons()
{
    PeerEndpoint endpoint;
    AppEnvironment env;
    DownloadEngine engine(endpoint, env);
    DownloadListWindow form(engine);
    engine.addDownload(u"a.txt"_s, u"KIM"_s, u"10.0.0.7"_s, u"Z:\\s\\"_s, u"/tmp/a.txt"_s, true);
    engine.addDownload(u"b.txt"_s, u"KIM"_s, u"10.0.0.7"_s, u"Z:\\s\\"_s, u"/tmp/b.txt"_s, false);
    engine.queue().setEntryStatus(u"10.0.0.7"_s, u"Z:\\s\\"_s, u"b.txt"_s,
                                  QString::fromUtf16(DownloadStatus::NoAnswer));
    engine.updateCounters();
    const QStringList panels{u"전체: 2"_s, u"완료: 0"_s, u"대기: 1"_s, u"실패: 1"_s, u"중지: 0"_s};
    for (int i = 0; i < 5; ++i)
        QCOMPARE(child<QLabel>(form, qPrintable(u"counterPanel%1"_s.arg(i)))->text(), panels[i]);
    for (const char *name :
         {"stopButton", "startAllButton", "moveUpButton", "moveDownButton", "openButton"})
        QVERIFY2(child<QToolButton>(form, name)->isEnabled(), name);
    QVERIFY(!child<QToolButton>(form, "startSelectedButton")->isEnabled()); // keeps its state
    engine.stop();
    QVERIFY(child<QToolButton>(form, "startSelectedButton")->isEnabled());
    // The row shows the state icon and the mode stays hidden.
    auto *list = child<QTableView>(form, "entryList");
    QVERIFY(!list->model()->index(1, 0).data(Qt::DecorationRole).value<QIcon>().isNull());
    QCOMPARE(list->model()->index(1, DownloadQueueModel::ModeColumn).data().toString(), u"R"_s);
}

void tst_DownloadListWindow::escapeHidesTheWindow()
{
    PeerEndpoint endpoint;
    AppEnvironment env;
    DownloadEngine engine(endpoint, env);
    DownloadListWindow form(engine);
    form.showInFront();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    child<QTableView>(form, "entryList")->setFocus();
    QTest::keyClick(child<QTableView>(form, "entryList"), Qt::Key_Escape);
    QTRY_VERIFY(!form.isVisible());
}

QTEST_MAIN(tst_DownloadListWindow)
#include "tst_downloadlistwindow.moc"
