#include "app/corvinacore.h"
#include "platform/diskshares.h"
#include "platform/sambaconfig.h"
#include "registry/shareimport.h"
#include "registry/shareregistry.h"
#include "scriptedprompter.h"
#include "sharefixture.h"
#include "testfiles.h"
#include "unprivileged.h"

#include <QTest>

using namespace corvina;
using namespace Qt::StringLiterals;

namespace {

// A computer's shares as a test lists them.
class FixedShares : public DiskShares
{
public:
    // Lookup does not fold case, so a caller that failed to raise the share name to upper case
    // would find nothing.
    QMap<QString, ShareInfo> byName; // upper-case names
    QStringList names;
    // Keeps each name looked up, which tells a name refused beforehand from one that was looked up
    // and not found.
    QStringList asked;

    Listing enumerate() override { return {names, {}}; }
    std::optional<ShareInfo> shareLocalPath(const QString &shareName) override
    {
        asked << shareName;
        const auto it = byName.constFind(shareName);
        // The found arm is wrapped explicitly because the conditional operator needs a common type
        // beside nullopt.
        return it == byName.constEnd() ? std::nullopt : std::optional<ShareInfo>(*it);
    }
};

} // namespace

// The computer's Samba shares into the registry: the network-name rules,
// Samba's configuration and user shares, and the button's count.
class tst_ShareImport : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void importShareByUnc_data();
    void importShareByUnc();
    void sambaShares_data();
    void sambaShares();
    void includesAndOddFiles();
    void unreadableConfiguration();
    void buttonTwice();
    void buttonIntoAFullRegistry();

private:
    // Folders and files pile up here from test to test; a test that needs its own tree makes
    // another fixture.
    ShareFixture m_fx;
};

void tst_ShareImport::importShareByUnc_data()
{
    // Doubled backslashes are C++ escapes: the first row is \\PC-ONE\music. The server is compared
    // without regard to case, and the share is asked for in upper case.
    QTest::addColumn<QString>("remoteName");
    QTest::addColumn<QString>("askedShare"); // "" when none is asked
    QTest::addColumn<QString>("added");      // the folder entry's caption, or ""
    QTest::newRow("own share") << "\\\\PC-ONE\\music"
                               << "MUSIC"
                               << "%/music";
    QTest::newRow("server name in another case") << "\\\\pc-one\\Music"
                                                 << "MUSIC"
                                                 << "%/music";
    // Only the share part is looked up. The rest is appended to the share's folder, its case kept:
    // %/music plus rock.
    QTest::newRow("with a tail") << "\\\\PC-ONE\\MUSIC\\rock"
                                 << "MUSIC"
                                 << "%/music/rock";
    // From here to "empty server" the name is refused before any lookup, so the list of asked
    // shares stays empty.
    QTest::newRow("another computer's") << "\\\\PC-TWO\\music"
                                        << ""
                                        << "";
    QTest::newRow("too short") << "\\\\a"
                               << ""
                               << "";
    QTest::newRow("no leading backslashes") << "PC-ONE\\music"
                                            << ""
                                            << "";
    QTest::newRow("no share part") << "\\\\PC-ONE"
                                   << ""
                                   << "";
    // Three backslashes: the server part between the second and the third is empty.
    QTest::newRow("empty server") << "\\\\\\music"
                                  << ""
                                  << "";
    QTest::newRow("unknown share") << "\\\\PC-ONE\\nothing"
                                   << "NOTHING"
                                   << "";
    // Unlike the row before, the share is known, but its folder is not on disk, so nothing is
    // added either.
    QTest::newRow("folder gone") << "\\\\PC-ONE\\gone"
                                 << "GONE"
                                 << "";
}

void tst_ShareImport::importShareByUnc()
{
    QFETCH(QString, remoteName);
    QFETCH(QString, askedShare);
    QFETCH(QString, added);
    m_fx.folder(u"music/rock"_s);
    FixedShares shares;
    shares.byName.insert(u"MUSIC"_s, {m_fx.path(u"music"_s), u"songs"_s});
    shares.byName.insert(u"GONE"_s, {m_fx.path(u"gone"_s), {}});
    ShareRegistry registry;
    const bool result = corvina::importShareByUnc(remoteName, u"PC-ONE"_s, shares, registry);
    QCOMPARE(shares.asked, askedShare.isEmpty() ? QStringList() : QStringList{askedShare});
    QCOMPARE(result, !added.isEmpty());
    if (!added.isEmpty()) {
        QCOMPARE(registry.entry(0).caption, added.replace(u'%', m_fx.path()));
        QVERIFY(registry.entry(0).isFolder());
        QCOMPARE(registry.entry(0).comment, u"songs"_s);
        QCOMPARE(registry.entry(0).password, QString());
    }
}

void tst_ShareImport::sambaShares_data()
{
    QTest::addColumn<QString>("config");       // % stands for the fixture folder
    QTest::addColumn<QStringList>("expected"); // name=path|comment
    // "-" means that no configuration file is written at all; the listing must then be empty and
    // report no unreadable file.
    QTest::newRow("no samba") << "-" << QStringList{};
    QTest::newRow("a share with a comment")
        << "[global]\nworkgroup = LAB\n[Music]\npath = %/music\ncomment = 노래 모음\n"
        << QStringList{u"Music=%/music|노래 모음"_s};
    // One section for each reason to leave a share out: special sections, printers, not available,
    // a name ending in $, not browsable, a path with a % variable, no path. Only [kept] remains.
    // Both spellings of the printer and browsing keys occur, as do Yes and No in capitals.
    QTest::newRow("the kinds that are left out")
        << "[global]\npath=%/music\n[homes]\npath=%/music\n[printers]\npath=%/music\n"
           "[lp]\npath=%/music\nprintable = yes\n[lp2]\npath=%/music\nprint ok = Yes\n"
           "[off]\npath=%/music\navailable = no\n[hidden$]\npath=%/music\n"
           "[unlisted]\npath=%/music\nbrowseable = no\n[unlisted2]\npath=%/music\nbrowsable=No\n"
           "[who]\npath=/home/%%U\n[nopath]\ncomment=x\n[kept]\npath=%/music\n"
        << QStringList{u"kept=%/music|"_s};
    QTest::newRow("the whole root") << "[root]\npath = /\n" << QStringList{u"root=/|"_s};
    // [a] and [A] are one section. It keeps the first spelling and place, takes its path from the
    // later section and still has the comment from the first.
    QTest::newRow("duplicate sections merge, the later value wins")
        << "[a]\npath=%/x\ncomment=first\n[other]\npath=%/music\n[A]\npath=%/music\n"
        << QStringList{u"a=%/music|first"_s, u"other=%/music|"_s};
    // Lines without a key or a closing bracket are passed over. The key "Path" matches in any
    // case, and a backslash at the line end joins "%/mu" and "sic" to %/music.
    QTest::newRow("junk lines, continuation, odd names")
        << "junk without equals\n= no name\n[x\n[ok]\n  Path = %/mu\\\nsic\n;comment=no\n"
           "#path=/etc\n"
        << QStringList{u"ok=%/music|"_s};
}

void tst_ShareImport::sambaShares()
{
    QFETCH(QString, config);
    QFETCH(QStringList, expected);
    m_fx.folder(u"music"_s);
    // The fixture outlives a row, so each row gets a file of its own, named after it; otherwise
    // "no samba" could find an earlier row's file.
    const QString path =
        m_fx.path(u"smb-%1.conf"_s.arg(QString::fromUtf8(QTest::currentDataTag())).remove(u' '));
    if (config != u"-") {
        // A doubled %% is parked as \x01 while the single ones become the fixture folder:
        // "/home/%%U" ends as "/home/%U", still a variable for the parser.
        config.replace(u"%%"_s, u"\x01"_s).replace(u'%', m_fx.path()).replace(u'\x01', u'%');
        // The second [global] merges with the row's own. It sends the user shares to a folder that
        // does not exist, so only the sections of this file are listed.
        QVERIFY(writeFile(path, config.toUtf8() + "[global]\nusershare path = " +
                                    m_fx.path(u"no-usershares"_s).toUtf8() + "\n"));
    }
    SambaShares shares(path, u"PC-ONE"_s);
    const DiskShares::Listing listing = shares.enumerate();
    QCOMPARE(listing.unreadableFile, QString());
    QStringList got;
    for (const QString &name : listing.remoteNames) {
        const std::optional<UncParts> parts = splitUnc(name);
        QVERIFY(parts);
        QCOMPARE(parts->server, u"PC-ONE"_s);
        // Lookup takes the upper-case name, though the listing keeps the spelling of the file.
        const auto info = shares.shareLocalPath(parts->share.toUpper());
        QVERIFY(info);
        got << parts->share + u'=' + info->path + u'|' + info->remark;
    }
    for (QString &e : expected)
        e.replace(u'%', m_fx.path());
    // The order counts as well: shares come in the order of their sections.
    QCOMPARE(got, expected);
}

void tst_ShareImport::includesAndOddFiles()
{
    m_fx.folder(u"music"_s);
    m_fx.folder(u"users"_s);
    const QString main = m_fx.path(u"inc-main.conf"_s);
    QVERIFY(writeFile(m_fx.path(u"inc-a.conf"_s),
                      "[fromInclude]\npath=" + QFile::encodeName(m_fx.path(u"music"_s)) +
                          "\ninclude = inc-main.conf\n")); // a loop back
    // The reader has to get past an include that leads back here, a file that does not exist and a
    // path with a variable. The included section comes first because its line stands before the
    // share of this file. The name holds two bytes that are not UTF-8, and the comment is long
    // enough to show any cut.
    QVERIFY(
        writeFile(main, "[global]\nusershare path = " + QFile::encodeName(m_fx.path(u"users"_s)) +
                            "\ninclude = inc-a.conf\ninclude = /no/such.conf\n"
                            "include = /etc/samba/%m.conf\n[bytes\xff\xfe]\npath=" +
                            QFile::encodeName(m_fx.path(u"music"_s)) +
                            "\ncomment=" + QByteArray(100000, 'c') + "\n"));
    // A user share with the name Samba keeps in its file.
    QVERIFY(
        writeFile(m_fx.path(u"users/photos"_s),
                  "#VERSION 2\npath=" + QFile::encodeName(m_fx.path(u"music"_s)) +
                      "\ncomment=사진\nusershare_acl=S-1-1-0:R,\nguest_ok=n\nsharename=Photos\n"));
    // Left out for the $ at its end, so three names remain.
    QVERIFY(writeFile(m_fx.path(u"users/secret$"_s), "path=/tmp\n"));
    SambaShares shares(main, u"PC-ONE"_s);
    const DiskShares::Listing listing = shares.enumerate();
    QStringList names;
    for (const QString &name : listing.remoteNames)
        names << splitUnc(name)->share;
    QCOMPARE(names.size(), 3);
    QCOMPARE(names[0], u"fromInclude"_s);
    // Only the start is compared, since the odd bytes have no fixed text form.
    QVERIFY(names[1].startsWith(u"bytes"_s));
    // The name comes from the sharename line, not from the file name "photos".
    QCOMPARE(names[2], u"Photos"_s);
    QCOMPARE(shares.shareLocalPath(u"PHOTOS"_s)->remark, u"사진"_s);
    QCOMPARE(shares.shareLocalPath(names[1].toUpper())->remark.size(), 100000);
}

void tst_ShareImport::unreadableConfiguration()
{
    const QString failure = runUnprivileged([]() -> QString {
        ShareFixture fx;
        const QString config = fx.path(u"smb.conf"_s);
        writeFile(config, "[music]\npath=/tmp\n");
        QFile::setPermissions(config, QFileDevice::WriteOwner);
        SambaShares shares(config, u"PC"_s);
        ShareRegistry registry;
        const ShareImportResult result = importSambaShares(shares, u"PC"_s, registry);
        if (result.unreadableFile != config)
            return u"not reported: "_s + result.unreadableFile;
        return registry.count() == 0 ? QString() : u"something was added"_s;
    });
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
}

void tst_ShareImport::buttonTwice()
{
    m_fx.folder(u"music"_s);
    m_fx.folder(u"docs"_s);
    const QString config = m_fx.path(u"button.conf"_s);
    QVERIFY(writeFile(
        config, "[global]\nusershare path=/nonexistent\n[music]\npath=" +
                    QFile::encodeName(m_fx.path(u"music"_s)) +
                    "\ncomment=노래\n[docs]\npath=" + QFile::encodeName(m_fx.path(u"docs"_s)) +
                    "\n[gone]\npath=" + QFile::encodeName(m_fx.path(u"gone"_s)) + "\n"));
    CoreOptions o;
    o.programDir = m_fx.path(u"program"_s);
    o.configHome = m_fx.path(u"config"_s);
    o.stateHome = m_fx.path(u"state"_s);
    o.sambaConfig = config;
    o.computerName = u"PC-ONE"_s;
    CorvinaCore core(o);
    ScriptedPrompter prompter;
    // What an import added is an outcome, told in the status (no box).
    QStringList imported;
    const auto noteImport = [&imported](const QString &text) {
        if (text.contains(u"폴더를 추가하였습니다"_s))
            imported.append(text);
    };
    QObject::connect(&core, &CorvinaCore::information, &core,
                     [&prompter](const QString &text) { prompter.information(text); });
    QObject::connect(&core, &CorvinaCore::statusMessage, &core, noteImport);
    core.resolvePaths();
    core.importSambaShares(); // before start-up, computerName is empty: nothing matches
    QCOMPARE(imported.value(0), u"총 0 개의 폴더를 추가하였습니다."_s);
    QVERIFY(prompter.informations.isEmpty());
    o.localIp = u"127.0.0.2"_s;
    o.receiveAddress = QHostAddress(o.localIp);
    o.port = 0;
    CorvinaCore started(o);
    QObject::connect(&started, &CorvinaCore::information, &started,
                     [&prompter](const QString &text) { prompter.information(text); });
    QObject::connect(&started, &CorvinaCore::statusMessage, &started, noteImport);
    started.resolvePaths();
    QCOMPARE(started.startUp(), CorvinaCore::StartupResult::Started);
    started.importSambaShares();
    started.importSambaShares();
    QCOMPARE(imported.mid(1), (QStringList{u"총 2 개의 폴더를 추가하였습니다."_s,
                                           u"총 0 개의 폴더를 추가하였습니다."_s}));
    QCOMPARE(started.registry().entry(0).comment, u"노래"_s);
}

// The registry's limit is told as when adding by hand.
void tst_ShareImport::buttonIntoAFullRegistry()
{
    const QString config = m_fx.path(u"full.conf"_s);
    QByteArray sections = "[global]\nusershare path=/nonexistent\n";
    for (const char *name : {"one", "two", "three"}) {
        m_fx.folder(QString::fromLatin1(name));
        sections += QByteArray("[") + name +
                    "]\npath=" + QFile::encodeName(m_fx.path(QString::fromLatin1(name))) + "\n";
    }
    QVERIFY(writeFile(config, sections));
    CoreOptions o;
    o.programDir = m_fx.path(u"full-program"_s);
    o.configHome = m_fx.path(u"full-config"_s);
    o.stateHome = m_fx.path(u"full-state"_s);
    o.sambaConfig = config;
    o.computerName = u"PC-ONE"_s;
    o.localIp = u"127.0.0.2"_s;
    o.receiveAddress = QHostAddress(o.localIp);
    o.port = 0;
    CorvinaCore core(o);
    ScriptedPrompter prompter;
    QObject::connect(&core, &CorvinaCore::information, &core,
                     [&prompter](const QString &text) { prompter.information(text); });
    QStringList imported;
    QObject::connect(&core, &CorvinaCore::statusMessage, &core, [&imported](const QString &text) {
        if (text.contains(u"폴더를 추가하였습니다"_s))
            imported.append(text);
    });
    core.resolvePaths();
    QCOMPARE(core.startUp(), CorvinaCore::StartupResult::Started);
    {
        ShareRegistry::ChangeBatch batch(core.registry());
        for (int i = 0; i < ShareRegistryLimit - 1; ++i)
            core.registry().addEntry(m_fx.folder(u"filler/%1"_s.arg(i)), {}, {}, ShareKind::Folder);
    }
    core.importSambaShares();
    QCOMPARE(imported, QStringList{u"총 1 개의 폴더를 추가하였습니다."_s});
    QCOMPARE(prompter.informations, QStringList{shareRegistryFullMessage()}); // an error: a box
    QCOMPARE(core.registry().count(), ShareRegistryLimit);
}

QTEST_GUILESS_MAIN(tst_ShareImport)
#include "tst_shareimport.moc"
