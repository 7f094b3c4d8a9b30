#include "messaging/peermessage.h"
#include "peers/heardlog.h"
#include "platform/furtheraddresses.h"
#include "registry/furtheraddressfile.h"
#include "unprivileged.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace corvina;

class tst_FurtherAddresses : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void parse_data();
    void parse();
    void sendTargets_data();
    void sendTargets();
    void reach_data();
    void reach();
    void settingsSection();
    void unreadableSettingsFile();
    void heardLog();
    void heardLogIsBounded();
};

void tst_FurtherAddresses::parse_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("entry");  // as stored; empty: refused
    QTest::addColumn<QString>("target"); // where datagrams go
    QTest::addColumn<QString>("error");  // the start of the message when refused
    const QString format = QStringLiteral("주소 형식이 올바르지 않습니다");
    const QString wide = QStringLiteral("/16보다 넓은");
    const QString special = QStringLiteral("보낼 수 없는 주소입니다");
    QTest::newRow("one computer") << "10.2.0.15"
                                  << "10.2.0.15"
                                  << "10.2.0.15"
                                  << "";
    QTest::newRow("blanks around") << "  10.2.0.15\t"
                                   << "10.2.0.15"
                                   << "10.2.0.15"
                                   << "";
    QTest::newRow("/32 is one computer") << "10.2.0.15/32"
                                         << "10.2.0.15"
                                         << "10.2.0.15"
                                         << "";
    QTest::newRow("/24") << "192.168.7.0/24"
                         << "192.168.7.0/24"
                         << "192.168.7.255"
                         << "";
    QTest::newRow("/16") << "10.2.0.0/16"
                         << "10.2.0.0/16"
                         << "10.2.255.255"
                         << "";
    QTest::newRow("/30") << "10.9.9.8/30"
                         << "10.9.9.8/30"
                         << "10.9.9.11"
                         << "";
    QTest::newRow("any address of the network") << "10.2.3.4/16"
                                                << "10.2.0.0/16"
                                                << "10.2.255.255"
                                                << "";
    QTest::newRow("/15 too wide") << "10.2.0.0/15"
                                  << ""
                                  << "" << wide;
    QTest::newRow("/8 too wide") << "10.0.0.0/8"
                                 << ""
                                 << "" << wide;
    QTest::newRow("/31 has no broadcast") << "10.2.0.0/31"
                                          << ""
                                          << ""
                                          << "/31 네트워크에는 방송 주소가 없습니다";
    QTest::newRow("/33") << "10.2.0.0/33"
                         << ""
                         << "" << format;
    QTest::newRow("empty prefix") << "10.2.0.0/"
                                  << ""
                                  << "" << format;
    QTest::newRow("three octets") << "10.2.0"
                                  << ""
                                  << "" << format;
    QTest::newRow("five octets") << "10.2.0.1.5"
                                 << ""
                                 << "" << format;
    QTest::newRow("octet over 255") << "10.2.0.256"
                                    << ""
                                    << "" << format;
    QTest::newRow("leading zero (octal to some)") << "10.02.0.1"
                                                  << ""
                                                  << "" << format;
    QTest::newRow("hex") << "0x0a.2.0.1"
                         << ""
                         << "" << format;
    QTest::newRow("sign") << "+10.2.0.1"
                          << ""
                          << "" << format;
    QTest::newRow("name") << "fileserver"
                          << ""
                          << "" << format;
    QTest::newRow("empty") << ""
                           << ""
                           << "" << format;
    QTest::newRow("inner blank") << "10.2. 0.1"
                                 << ""
                                 << "" << format;
    QTest::newRow("full-width digits") << QString::fromUtf16(u"１０.2.0.1") << ""
                                       << "" << format;
    QTest::newRow("ipv6") << "fe80::1"
                          << ""
                          << "" << format;
    QTest::newRow("loopback") << "127.0.0.1"
                              << ""
                              << "" << special;
    QTest::newRow("0.x") << "0.1.2.3"
                         << ""
                         << "" << special;
    QTest::newRow("multicast") << "224.0.0.1"
                               << ""
                               << "" << special;
    QTest::newRow("limited broadcast") << "255.255.255.255"
                                       << ""
                                       << "" << special;
    QTest::newRow("reserved") << "240.1.0.0/16"
                              << ""
                              << "" << special;
}

void tst_FurtherAddresses::parse()
{
    QFETCH(QString, text);
    QFETCH(QString, entry);
    QFETCH(QString, target);
    QFETCH(QString, error);
    const FurtherAddressParse parsed = parseFurtherAddress(text);
    if (entry.isEmpty()) {
        QVERIFY(!parsed.entry);
        QVERIFY2(parsed.error.startsWith(error), qPrintable(parsed.error));
        QVERIFY2(parsed.error.contains(text.trimmed()), "the message names what was refused");
        return;
    }
    QVERIFY2(parsed.entry, qPrintable(parsed.error));
    QCOMPARE(parsed.entry->text(), entry);
    QCOMPARE(parsed.entry->target().toString(), target);
    QCOMPARE(parseFurtherAddress(parsed.entry->text()).entry,
             parsed.entry); // stored form reads back
}

void tst_FurtherAddresses::sendTargets_data()
{
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QStringList>("targets");
    QTest::newRow("none") << QStringList{} << QStringList{};
    QTest::newRow("a computer and a network")
        << QStringList{"10.2.0.15", "10.3.0.0/16"} << QStringList{"10.2.0.15", "10.3.255.255"};
    QTest::newRow("the same target twice")
        << QStringList{"10.3.0.0/16", "10.3.7.0/16"} << QStringList{"10.3.255.255"};
    QTest::newRow("the own address") << QStringList{"192.168.1.20"} << QStringList{};
    QTest::newRow("a computer on the own network")
        << QStringList{"192.168.1.77", "10.2.0.15"} << QStringList{"10.2.0.15"};
    QTest::newRow("the own network") << QStringList{"192.168.1.0/24"} << QStringList{};
    QTest::newRow("a wider network around the own one")
        << QStringList{"192.168.0.0/16"} << QStringList{"192.168.255.255"};
    // The broadcast leaves by the card of this computer's address only.
    QTest::newRow("the second card's network") << QStringList{"172.20.0.0/24", "172.21.0.0/24"}
                                               << QStringList{"172.20.0.255", "172.21.0.255"};
    QTest::newRow("the second card's address") << QStringList{"172.20.0.5"} << QStringList{};
}

void tst_FurtherAddresses::sendTargets()
{
    QFETCH(QStringList, entries);
    QFETCH(QStringList, targets);
    const QList<LocalNetwork> own = {{"eth0", QHostAddress("192.168.1.20"), 24},
                                     {"eth1", QHostAddress("172.20.0.5"), 24}};
    QList<FurtherAddress> list;
    for (const QString &text : entries)
        list.append(*parseFurtherAddress(text).entry);
    QStringList sent;
    for (const QHostAddress &target : furtherSendTargets(list, own, QHostAddress("192.168.1.20")))
        sent.append(target.toString());
    QCOMPARE(sent, targets);
}

// Whose announcements the peer tree takes.
void tst_FurtherAddresses::reach_data()
{
    QTest::addColumn<QString>("sender");
    QTest::addColumn<bool>("within");
    QTest::newRow("on the first card's network") << "192.168.1.77" << true;
    QTest::newRow("on the second card's network") << "172.20.0.9" << true;
    QTest::newRow("this computer") << "192.168.1.20" << true;
    QTest::newRow("loopback") << "127.0.0.3" << true;
    QTest::newRow("a further computer") << "10.2.0.15" << true;
    QTest::newRow("beside the further computer") << "10.2.0.16" << false;
    QTest::newRow("in a further network") << "10.3.200.1" << true;
    QTest::newRow("next to the own network") << "192.168.2.1" << false;
    QTest::newRow("far away") << "198.51.100.7" << false;
    QTest::newRow("no address") << "" << false;
}

void tst_FurtherAddresses::reach()
{
    QFETCH(QString, sender);
    QFETCH(bool, within);
    const QList<LocalNetwork> own = {{"eth0", QHostAddress("192.168.1.20"), 24},
                                     {"eth1", QHostAddress("172.20.0.5"), 24}};
    const QList<FurtherAddress> further = {*parseFurtherAddress(u"10.2.0.15").entry,
                                           *parseFurtherAddress(u"10.3.0.0/16").entry};
    QCOMPARE(isWithinReach(QHostAddress(sender), own, further), within);
}

void tst_FurtherAddresses::settingsSection()
{
    QTemporaryDir dir;
    const QString ini = dir.filePath("Corvina.ini");
    const QByteArray before = "[SHAREFILE]\r\n0=;/srv/music;;;D\r\n"
                              "[NETWORK]\r\n0=10.2.0.0/16\r\n1=junk\r\n2=10.2.9.9/16\r\n"
                              "5=10.4.0.7\r\nnote=kept\r\n"
                              "[Other]\r\nx=1\r\n";
    QFile file(ini);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(before);
    file.close();

    const FurtherAddressFile loaded = loadFurtherAddresses(ini);
    QVERIFY(loaded.readable);
    QCOMPARE(loaded.entries.size(), 2); // a gap in the keys ends nothing
    QCOMPARE(loaded.entries[0].text(), QStringLiteral("10.2.0.0/16"));
    QCOMPARE(loaded.entries[1].text(), QStringLiteral("10.4.0.7"));
    QCOMPARE(loaded.refused.size(), 2); // the junk and the repeat, each told
    QVERIFY(loaded.refused[0].contains(QStringLiteral("junk")));
    QVERIFY(loaded.refused[1].contains(QStringLiteral("10.2.0.0/16")));

    QList<FurtherAddress> changed = loaded.entries;
    changed.removeFirst();
    changed.append(*parseFurtherAddress(QStringLiteral("10.5.0.0/24")).entry);
    QVERIFY(saveFurtherAddresses(changed, ini));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray after = file.readAll();
    file.close();
    QCOMPARE(after, QByteArray("[SHAREFILE]\r\n0=;/srv/music;;;D\r\n"
                               "[NETWORK]\r\n0=10.4.0.7\r\n1=10.5.0.0/24\r\nnote=kept\r\n"
                               "[Other]\r\nx=1\r\n"));
    QCOMPARE(loadFurtherAddresses(ini).entries, changed);

    // A missing file: nothing, and the first save makes the section.
    const QString fresh = dir.filePath("sub/Fresh.ini");
    QVERIFY(loadFurtherAddresses(fresh).entries.isEmpty());
    QVERIFY(saveFurtherAddresses(changed, fresh));
    QCOMPARE(loadFurtherAddresses(fresh).entries, changed);
}

// Runs as an ordinary user where the tests run as root, who reads every file.
void tst_FurtherAddresses::unreadableSettingsFile()
{
    const QString failure = runUnprivileged([]() -> QString {
        QTemporaryDir dir;
        const QString ini = dir.filePath(QStringLiteral("Corvina.ini"));
        const QByteArray before = "[SHAREFILE]\n0=;/srv;;;D\n";
        QFile file(ini);
        if (!file.open(QIODevice::WriteOnly))
            return QStringLiteral("cannot write the file");
        file.write(before);
        file.close();
        file.setPermissions(QFileDevice::WriteOwner);
        if (loadFurtherAddresses(ini).readable)
            return QStringLiteral("an unreadable file counts as readable");
        if (saveFurtherAddresses({*parseFurtherAddress(QStringLiteral("10.2.0.1")).entry}, ini))
            return QStringLiteral("an unreadable file was written");
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        if (!file.open(QIODevice::ReadOnly) || file.readAll() != before)
            return QStringLiteral("the file changed");
        return {};
    });
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
}

PeerDatagram announcement(const QString &from, const QString &workgroup, const QString &name)
{
    return {from, QByteArray(Code::Envelope),
            QStringLiteral("@_&#;@_&F;") + workgroup + u';' + name};
}

void tst_FurtherAddresses::heardLog()
{
    HeardLog log;
    log.note({QStringLiteral("10.2.0.15"), QByteArray(Code::ShareList), QStringLiteral("@_+G;x")},
             1000);
    log.note(announcement(QStringLiteral("10.2.0.16"), QStringLiteral("office"),
                          QStringLiteral("PC-TWO")),
             2000);
    log.note(announcement(QStringLiteral("10.2.0.15"), QStringLiteral("lab"), QString(100, u'x')),
             3000);
    const auto first = log.find(QStringLiteral("10.2.0.15"));
    QVERIFY(first);
    QCOMPARE(first->datagrams, qint64(2));
    QCOMPARE(first->lastAnnouncedMs, qint64(3000));
    QCOMPARE(first->workgroup, QStringLiteral("lab"));
    QCOMPARE(first->name.size(), 64); // a peer's overlong name is cut
    QVERIFY(!log.find(QStringLiteral("10.2.0.99")));
    const QList<HeardComputer> recent = log.heardSince(1500);
    QCOMPARE(recent.size(), 2);
    QCOMPARE(recent[0].address, QStringLiteral("10.2.0.15")); // the latest first
    QCOMPARE(recent[1].name, QStringLiteral("PC-TWO"));
    QCOMPARE(log.heardSince(2500).size(), 1);
}

void tst_FurtherAddresses::heardLogIsBounded()
{
    HeardLog log;
    const int sent = 3 * HeardLog::Limit;
    for (int i = 0; i < sent; ++i)
        log.note({QHostAddress(quint32(0x0a000000 + i)).toString(), QByteArray(Code::ShareList),
                  QString()},
                 i);
    const QList<HeardComputer> kept = log.heardSince(0);
    QVERIFY(kept.size() <= HeardLog::Limit);
    QVERIFY(kept.size() >= HeardLog::Limit / 2);
    QCOMPARE(kept.first().lastHeardMs, qint64(sent - 1)); // the newest stay
}

QTEST_GUILESS_MAIN(tst_FurtherAddresses)
#include "tst_furtheraddresses.moc"
