/*
 * Exercises further targets, the receiving check, address probes and the file server port check on
 * real loopback sockets. Most tests take their settings from optionsFor(), build a CorvinaCore,
 * call resolvePaths() and then startUp(), and work on the running core. Results come back as
 * return values or as signals recorded by QSignalSpy, and the timed waits spin the event loop that
 * sockets and timers depend on. The cores share one port and differ by loopback address, so what
 * reaches whom depends on the target lists alone.
 */
#include "app/corvinacore.h"
#include "browser/sharebrowser.h"
#include "coreinternals.h"
#include "loopbackcoreoptions.h"
#include "olderpeer.h"
#include "platform/udpprobe.h"
#include "testports.h"

#include <QDir>
#include <QFile>
#include <QNetworkDatagram>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QUdpSocket>

using namespace corvina;
using namespace Qt::StringLiterals;

// Lets value<CheckResult>() unpack the result from the QVariant arguments that a QSignalSpy
// records.
Q_DECLARE_METATYPE(corvina::CheckResult)
Q_DECLARE_METATYPE(corvina::UdpProbe::Failure)

// Further addresses and the network check on loopback: each core's own
// broadcast reaches only itself, as on a subnet of its own.
class tst_NetworkCheck : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void furtherTargetsCarryAnnouncementsAndSearches();
    void furtherAddressesFromTheSettingsFile();
    void receivingCheckNeedsALanAddress();
    void probeRefusesWhatIsNoComputer();
    void probesSideBySide();
    void probeOfAClosedPortIsRefused();
    void fileServerPortsTakenAreNamed();

private:
    CoreOptions optionsFor(const QString &ip, const QString &name);
    // Holds the home folders of the cores for the whole run and is deleted with its contents when
    // the test object goes.
    QTemporaryDir m_dir;
};

void tst_NetworkCheck::initTestCase()
{
    qRegisterMetaType<CheckResult>();
    qRegisterMetaType<UdpProbe::Failure>();
}

// Gives each name a folder of its own, so two cores in one test need different names as well as
// different addresses. A name used again by a later test finds the same folder, with whatever was
// left in it.
CoreOptions tst_NetworkCheck::optionsFor(const QString &ip, const QString &name)
{
    const QString home = m_dir.path() + u'/' + name;
    QDir().mkpath(home); // for its smb.conf
    QFile smb(home + u"/smb.conf"_s);
    // The text is flushed when smb goes out of scope at the return, which is still before the
    // caller can build a core from these options.
    if (smb.open(QIODevice::WriteOnly))
        smb.write("[global]\nworkgroup = office\n");
    CoreOptions options =
        loopbackCoreOptions(home, QHostAddress(ip), name, testPort(11), {QHostAddress(ip)});
    options.sambaConfig = smb.fileName();
    return options;
}

// Compares the address as text across all workgroups, so it doesn't matter under which group or
// name the peer is listed.
bool lists(CorvinaCore &core, const QString &address)
{
    for (const Workgroup &group : core.peers().workgroups()) {
        for (const Peer &peer : group.peers) {
            if (peer.address == address)
                return true;
        }
    }
    return false;
}

void tst_NetworkCheck::furtherTargetsCarryAnnouncementsAndSearches()
{
    CorvinaCore a(optionsFor(u"127.0.0.2"_s, u"PC-A"_s));
    CorvinaCore b(optionsFor(u"127.0.0.3"_s, u"PC-B"_s));
    a.resolvePaths();
    b.resolvePaths();
    QCOMPARE(a.startUp(), CorvinaCore::StartupResult::Started);
    QCOMPARE(b.startUp(), CorvinaCore::StartupResult::Started);
    a.announceNow();
    // A's own entry proves that the announcement went out and came back. Only then does the short
    // wait below give a stray copy time to reach B, so that its absence there means something.
    QTRY_VERIFY_WITH_TIMEOUT(lists(a, u"127.0.0.2"_s), 5000);
    QTest::qWait(300);
    QVERIFY(!lists(b, u"127.0.0.2"_s)); // not on B's "network"

    // A search reaches a further target in the broadcast's own form.
    QUdpSocket listener;
    // Further targets are addresses without a port, so the listener has to sit on the port the
    // cores share.
    QVERIFY(listener.bind(QHostAddress(u"127.0.0.4"_s), testPort(11)));
    CoreInternals::endpoint(a).setFurtherTargets(
        {QHostAddress(u"127.0.0.3"_s), QHostAddress(u"127.0.0.4"_s)});
    a.announceNow();
    QTRY_VERIFY_WITH_TIMEOUT(lists(b, u"127.0.0.2"_s), 5000);
    // The next datagram an older peer reads (it ignores channel offers).
    const auto next = [&listener] {
        QByteArray d;
        // Waiting through qWaitFor() keeps the event loop, and with it the core, running. After a
        // timeout d may still hold the last channel offer, so it is emptied and the caller's
        // comparison fails on an empty array.
        if (!QTest::qWaitFor(
                [&] {
                    while (listener.hasPendingDatagrams()) {
                        d = listener.receiveDatagram().data();
                        if (!isChannelOffer(d))
                            return true;
                    }
                    return false;
                },
                5000))
            d.clear();
        return d;
    };
    // The workgroup "office" from smb.conf is announced in capitals. The announcement has to be
    // read here first, or it would be taken for the search below.
    QCOMPARE(next(), QByteArray("@_&#;@_&F;OFFICE;PC-A"));
    ShareBrowser search;
    QVERIFY(!a.searchShares(search, u"report"_s).refused);
    QCOMPARE(next(), QByteArray("@_&#;@_+B;report"));
}

void tst_NetworkCheck::furtherAddressesFromTheSettingsFile()
{
    CoreOptions options = optionsFor(u"127.0.0.2"_s, u"PC-FILE"_s);
    QFile ini(options.programDir + u"/Corvina.ini"_s);
    QVERIFY(ini.open(QIODevice::WriteOnly));
    ini.write("[NETWORK]\n0=198.18.0.0/16\n1=10.0.0.0/8\n2=198.19.8.7\n3=not an address\n");
    // Closing puts the text on disk before the core reads it, and lets the same QFile be opened
    // again for reading at the end.
    ini.close();
    CorvinaCore core(options);
    // Attached before resolvePaths(), so that complaints about the settings are caught whichever
    // of the two start steps makes them.
    QSignalSpy status(&core, &CorvinaCore::statusMessage);
    core.resolvePaths();
    QCOMPARE(core.startUp(), CorvinaCore::StartupResult::Started);
    QCOMPARE(core.furtherAddresses().size(), 2);
    QCOMPARE(
        CoreInternals::endpoint(core).furtherTargets(),
        (QList<QHostAddress>{QHostAddress(u"198.18.255.255"_s), QHostAddress(u"198.19.8.7"_s)}));
    QString told;
    for (const QList<QVariant> &signal : status)
        told += signal.first().toString();
    QVERIFY2(told.contains(u"10.0.0.0/8"_s) && told.contains(u"not an address"_s),
             qPrintable(told));

    // A change takes effect at once and is kept.
    QList<FurtherAddress> list = core.furtherAddresses();
    const FurtherAddressParse added = core.checkFurtherAddress(u"198.19.5.0/24"_s, list);
    QVERIFY2(added.entry, qPrintable(added.error));
    QVERIFY(!core.checkFurtherAddress(u"198.18.0.0/16"_s, list).entry); // already listed
    list.removeFirst();
    list.append(*added.entry);
    QVERIFY(core.setFurtherAddresses(list));
    QCOMPARE(CoreInternals::endpoint(core).furtherTargets(),
             (QList<QHostAddress>{QHostAddress(u"198.19.8.7"_s), QHostAddress(u"198.19.5.255"_s)}));
    QVERIFY(ini.open(QIODevice::ReadOnly));
    QCOMPARE(ini.readAll(), QByteArray("[NETWORK]\n0=198.19.8.7\n1=198.19.5.0/24\n"));
}

// A computer started before its network came up has a loopback address:
// its own announcement comes back over the loopback card, which says
// nothing about the LAN. (A LAN address heard back is the end-to-end
// test's.) An address that has left this computer is no better.
void tst_NetworkCheck::receivingCheckNeedsALanAddress()
{
    CorvinaCore a(optionsFor(u"127.0.0.2"_s, u"PC-A"_s));
    a.resolvePaths();
    QCOMPARE(a.startUp(), CorvinaCore::StartupResult::Started);
    QSignalSpy checked(&a.networkCheck(), &NetworkCheck::receivingChecked);
    a.networkCheck().checkReceiving();
    // Compared without a wait, so the verdict has to be emitted inside checkReceiving().
    QCOMPARE(checked.size(), 1); // at once
    CheckResult result = checked.takeFirst().first().value<CheckResult>();
    QCOMPARE(result.verdict, CheckResult::Verdict::Bad);
    QVERIFY2(result.finding.contains(u"LAN 주소가 없습니다"_s) &&
                 result.finding.contains(u"127.0.0.2"_s),
             qPrintable(result.finding));
    QVERIFY(!result.advice.isEmpty());
    // Outlasts the wait for an own announcement by 200 ms. The spy was emptied by takeFirst(), so
    // a late second verdict would show up as a size of 1.
    QTest::qWait(NetworkCheck::OwnAnnouncementWaitMs + 200);
    QCOMPARE(checked.size(), 0); // no firewall blamed later

    // A copy of the environment with another address, while the endpoint stays that of the running
    // core. The check is given a pointer to it, so gone must be declared first and outlive the
    // check.
    AppEnvironment gone = a.env();
    gone.localIp = u"198.51.100.7"_s; // a lease this computer no longer holds
    NetworkCheck check({&CoreInternals::endpoint(a), &gone, {}, {}, {}});
    QSignalSpy goneChecked(&check, &NetworkCheck::receivingChecked);
    check.checkReceiving();
    QCOMPARE(goneChecked.size(), 1);
    result = goneChecked.first().first().value<CheckResult>();
    QCOMPARE(result.verdict, CheckResult::Verdict::Bad);
    QVERIFY2(result.finding.contains(u"198.51.100.7"_s) &&
                 result.finding.contains(u"더 이상 이 컴퓨터에 없습니다"_s),
             qPrintable(result.finding));

    // With the socket closed the finding speaks of the socket, although the address is still a
    // loopback one.
    CoreInternals::endpoint(a).closeReceiveSocket();
    a.networkCheck().checkReceiving();
    QCOMPARE(checked.size(), 1);
    QCOMPARE(checked.last().first().value<CheckResult>().verdict, CheckResult::Verdict::Bad);
    QVERIFY(checked.last().first().value<CheckResult>().finding.contains(u"받는 소켓이 닫혀"_s));
}

// Tries a network, a name, a loopback address and a multicast address; each must end in a bad
// verdict with a reason.
void tst_NetworkCheck::probeRefusesWhatIsNoComputer()
{
    CorvinaCore a(optionsFor(u"127.0.0.2"_s, u"PC-A"_s));
    a.resolvePaths();
    QCOMPARE(a.startUp(), CorvinaCore::StartupResult::Started);
    QSignalSpy finished(&a.networkCheck(), &NetworkCheck::probeFinished);
    for (const QString &address :
         {u"198.18.0.0/16"_s, u"pc-two"_s, u"127.0.0.3"_s, u"224.0.0.1"_s}) {
        const quint64 id = a.networkCheck().probe(address);
        // wait() counts only signals that come after it is called. A result emitted inside probe()
        // would therefore fail here, and a caller would see it before knowing the id.
        QVERIFY(finished.wait()); // from the event loop, nothing sent
        QCOMPARE(finished.size(), 1);
        QCOMPARE(finished.first().at(0).toULongLong(), id);
        const CheckResult result = finished.takeFirst().at(2).value<CheckResult>();
        QCOMPARE(result.verdict, CheckResult::Verdict::Bad);
        QVERIFY(!result.finding.isEmpty());
        QVERIFY(!a.networkCheck().isProbing());
    }
}

// Two probes at once: each result comes with its own probe's id, so that
// two callers never read each other's verdict.
void tst_NetworkCheck::probesSideBySide()
{
    CorvinaCore a(optionsFor(u"127.0.0.2"_s, u"PC-A"_s));
    a.resolvePaths();
    QCOMPARE(a.startUp(), CorvinaCore::StartupResult::Started);
    QSignalSpy finished(&a.networkCheck(), &NetworkCheck::probeFinished);
    const quint64 name = a.networkCheck().probe(u"pc-two"_s);
    const quint64 network = a.networkCheck().probe(u"198.18.0.0/16"_s);
    QVERIFY(name != network);
    QTRY_COMPARE(finished.size(), 2);
    // Keyed by id, so the order in which the two probes finish doesn't matter.
    QHash<quint64, QString> findings;
    for (const QList<QVariant> &signal : std::as_const(finished))
        findings.insert(signal.at(0).toULongLong(), signal.at(2).value<CheckResult>().finding);
    QVERIFY2(findings.value(name).contains(u"주소 형식이"_s), qPrintable(findings.value(name)));
    QVERIFY2(findings.value(network).contains(u"198.18.0.0/16"_s),
             qPrintable(findings.value(network)));
}

void tst_NetworkCheck::probeOfAClosedPortIsRefused()
{
    QUdpSocket closed;
    // Port 0 lets the system choose a free port; closing the socket again leaves a port number
    // with no listener behind it.
    QVERIFY(closed.bind(QHostAddress(u"127.0.0.3"_s), 0));
    const quint16 port = closed.localPort();
    closed.close();
    UdpProbe probe;
    QSignalSpy failed(&probe, &UdpProbe::failed);
    // Sending succeeds even though nobody listens, because UDP has no handshake. The refusal
    // arrives later as an ICMP error and is reported through failed().
    QCOMPARE(probe.send(QHostAddress(u"127.0.0.2"_s), QHostAddress(u"127.0.0.3"_s), port, "@_+L;"),
             UdpProbe::Failure::None);
    QTRY_COMPARE_WITH_TIMEOUT(failed.size(), 1, 3000);
    QCOMPARE(failed.first().first().value<UdpProbe::Failure>(), UdpProbe::Failure::Refused);

    // Someone listening: nothing comes back to the probe.
    QUdpSocket open;
    QVERIFY(open.bind(QHostAddress(u"127.0.0.3"_s), 0));
    QCOMPARE(probe.send(QHostAddress(u"127.0.0.2"_s), QHostAddress(u"127.0.0.3"_s),
                        open.localPort(), "@_+L;"),
             UdpProbe::Failure::None);
    QTRY_VERIFY_WITH_TIMEOUT(open.hasPendingDatagrams(), 3000);
    QCOMPARE(open.receiveDatagram().data(), QByteArray("@_+L;"));
    // Leaves time for a late refusal; the count of 1 is still the one from the closed port.
    QTest::qWait(200);
    QCOMPARE(failed.size(), 1);
}

void tst_NetworkCheck::fileServerPortsTakenAreNamed()
{
    CorvinaCore a(optionsFor(u"127.0.0.2"_s, u"PC-A"_s));
    a.resolvePaths();
    QCOMPARE(a.startUp(), CorvinaCore::StartupResult::Started);
    QTcpServer squatter;
    // The port number is fixed, so a machine where another program already holds it skips the test
    // instead of failing it.
    if (!squatter.listen(QHostAddress::AnyIPv4, 9300))
        QSKIP("port 9300 is taken on this machine");
    const CheckResult result = a.networkCheck().checkFileServerPorts();
    QCOMPARE(result.verdict, CheckResult::Verdict::Warning);
    QVERIFY2(result.finding.contains(u"9300"_s), qPrintable(result.finding));
    QVERIFY(result.finding.contains(u"9265~"_s));
}

// Runs on a QCoreApplication, so the test has an event loop but needs no display.
QTEST_GUILESS_MAIN(tst_NetworkCheck)
#include "tst_networkcheck.moc"
