#include "browser/sharebrowser.h"
#include "common/appenvironment.h"
#include "common/workerpool.h"
#include "downloadpicker.h"
#include "downloads/downloadengine.h"
#include "messaging/peerendpoint.h"
#include "registry/sharepassword.h"
#include "scriptedprompter.h"
#include "sharelists/passwordfield.h"

#include <QSignalSpy>
#include <QTest>

using namespace corvina;
using namespace Qt::StringLiterals;

namespace {

// A record as a datagram carries it.
QString record(const QString &name, const QString &folder, const QString &owner, const QString &ip,
               const QString &password = {})
{
    return name + u";1;;" + folder + u';' + owner + u';' + ip + u';' + password + u';';
}

QString verifier(const QString &password, const QString &ip, const QString &folder)
{
    return sharePasswordVerifier(password, ip, folder);
}

} // namespace

// From the browser's choice to queue entries: password prompts, questions
// and local targets below the chosen folder.
class tst_DownloadPicker : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void localPieces_data();
    void localPieces();
    void singleFilePassword_data();
    void singleFilePassword();
    void severalFilesPasswords_data();
    void severalFilesPasswords();
    void olderPeersScrambledPassword();
    void folderTargets_data();
    void folderTargets();
    void nodeWithoutFilesIsTold();
    void windowAndScriptPlanAlike_data();
    void windowAndScriptPlanAlike();

private:
    void receive(const QStringList &records);
    ShareFolderTree::NodeId node(const QStringList &texts) const; // from the root down
    // Asks for the single file's password and waits for the verdict.
    std::optional<QString> singleFilePassword(const ShareRecord &record);
    // Waits until the picker's walk is over.
    void waitForTheWalk();
    QStringList queued() const; // local targets, relative
    QStringList queuedPasswords() const;

    ShareBrowser *m_browser = nullptr;
    PeerEndpoint *m_endpoint = nullptr;
    AppEnvironment m_env;
    DownloadEngine *m_engine = nullptr;
    WorkerPool *m_pool = nullptr;
    DownloadOrders *m_orders = nullptr;
    DownloadPicker *m_picker = nullptr;
    ScriptedPrompter *m_prompter = nullptr;
};

void tst_DownloadPicker::init()
{
    m_browser = new ShareBrowser;
    m_browser->restart();
    m_endpoint = new PeerEndpoint;
    m_engine = new DownloadEngine(*m_endpoint, m_env);
    m_pool = new WorkerPool(2, 16);
    m_orders = new DownloadOrders(*m_engine, *m_pool, [](const QString &) {});
    m_prompter = new ScriptedPrompter;
    m_picker = new DownloadPicker(*m_orders, *m_prompter);
}

void tst_DownloadPicker::cleanup()
{
    delete m_prompter;
    delete m_picker;
    delete m_pool;
    delete m_orders;
    delete m_engine;
    delete m_endpoint;
    delete m_browser;
}

void tst_DownloadPicker::receive(const QStringList &records)
{
    m_browser->addShareListRecords(u"@_+G;"_s + records.join(QString()) + u"#END_LIST#"_s);
}

ShareFolderTree::NodeId tst_DownloadPicker::node(const QStringList &texts) const
{
    const ShareFolderTree &tree = m_browser->tree();
    ShareFolderTree::NodeId id = tree.root();
    for (const QString &text : texts) {
        const ShareFolderTree::NodeId parent = id;
        id = ShareFolderTree::NoNode;
        for (ShareFolderTree::NodeId child : tree.children(parent)) {
            if (tree.text(child) == text)
                id = child;
        }
    }
    return id;
}

std::optional<QString> tst_DownloadPicker::singleFilePassword(const ShareRecord &record)
{
    bool told = false;
    std::optional<QString> password;
    m_picker->askSingleFilePassword(record, [&](std::optional<QString> verdict) {
        told = true;
        password = verdict;
    });
    [&] { QTRY_VERIFY(told); }();
    return password;
}

void tst_DownloadPicker::waitForTheWalk()
{
    QTRY_VERIFY(!m_picker->isBusy());
}

QStringList tst_DownloadPicker::queued() const
{
    QStringList targets;
    for (const DownloadEntry &e : m_engine->list().entries())
        targets << e.localTarget.mid(u"/dest/"_s.size());
    return targets;
}

QStringList tst_DownloadPicker::queuedPasswords() const
{
    QStringList passwords;
    for (const DownloadEntry &e : m_engine->list().entries())
        passwords << unscramblePassword(e.password);
    return passwords;
}

void tst_DownloadPicker::localPieces_data()
{
    QTest::addColumn<QString>("piece");
    QTest::addColumn<QString>("local"); // "-": refused
    QTest::newRow("a name") << "report.doc"
                            << "report.doc";
    QTest::newRow("a drive") << "C:"
                             << "C";
    QTest::newRow("korean") << QString::fromUtf16(u"보고서") << QString::fromUtf16(u"보고서");
    QTest::newRow("dot dot") << ".."
                             << "-";
    QTest::newRow("dot") << "."
                         << "-";
    QTest::newRow("empty") << ""
                           << "-";
    QTest::newRow("only a colon") << ":"
                                  << "-";
    QTest::newRow("a slash") << "a/b"
                             << "-";
    QTest::newRow("absolute") << "/etc"
                              << "-";
    QTest::newRow("a control character") << "a\nb"
                                         << "-";
    QTest::newRow("dot dot with a colon") << ".:."
                                          << "-";
    QTest::newRow("hidden folder made visible") << ".config"
                                                << "_config";
    QTest::newRow("hidden file made visible") << ".bashrc"
                                              << "_bashrc";
    QTest::newRow("three dots") << "..."
                                << "_..";
    QTest::newRow("a dot inside stays") << "a.b"
                                        << "a.b";
}

void tst_DownloadPicker::localPieces()
{
    QFETCH(QString, piece);
    QFETCH(QString, local);
    const std::optional<QString> result = localPiece(piece);
    QCOMPARE(result.value_or(u"-"_s), local);
}

void tst_DownloadPicker::singleFilePassword_data()
{
    QTest::addColumn<QList<std::optional<QString>>>("answers");
    QTest::addColumn<bool>("queued");
    QTest::addColumn<QStringList>("told");
    using Answers = QList<std::optional<QString>>;
    QTest::newRow("right") << Answers{u"pw"_s} << true << QStringList{};
    QTest::newRow("blanks around it") << Answers{u" pw "_s} << true << QStringList{};
    QTest::newRow("wrong") << Answers{u"px"_s} << false
                           << QStringList{u"비밀번호가 일치하지 않습니다."_s};
    QTest::newRow("empty") << Answers{u""_s} << false << QStringList{};
    QTest::newRow("cancelled") << Answers{std::nullopt} << false << QStringList{};
}

void tst_DownloadPicker::singleFilePassword()
{
    QFETCH(QList<std::optional<QString>>, answers);
    QFETCH(bool, queued);
    QFETCH(QStringList, told);
    receive({record(u"a.txt"_s, u"C:\\S\\"_s, u"KIM"_s, u"10.0.0.5"_s,
                    verifier(u"pw"_s, u"10.0.0.5"_s, u"C:\\S\\"_s))});
    m_prompter->inputAnswers = answers;
    const std::optional<QString> password = singleFilePassword(m_browser->record(0));
    QCOMPARE(password.has_value(), queued);
    QCOMPARE(m_prompter->inputs.size(), 1);
    QCOMPARE(m_prompter->inputs[0].title, u"비공개 파일"_s);
    QCOMPARE(m_prompter->inputs[0].prompt, u"파일의 접근권한 암호: "_s);
    QVERIFY(m_prompter->inputs[0].masked);
    QCOMPARE(m_prompter->informations, told);
    if (password)
        QCOMPARE(*password, u"pw"_s); // as typed, trimmed; scrambled when queued
}

void tst_DownloadPicker::severalFilesPasswords_data()
{
    QTest::addColumn<QList<std::optional<QString>>>("inputs");
    QTest::addColumn<QList<bool>>("questions");
    QTest::addColumn<QStringList>("queuedNames");
    QTest::addColumn<int>("asked");
    using Inputs = QList<std::optional<QString>>;
    // Rows: a (pw), b (pw), c (none), d (other), e (pw).
    // The remembered password is the one typed last: e asks again after d.
    QTest::newRow("the same password asked once, a second one asked again")
        << Inputs{u"pw"_s, u"other"_s, u"pw"_s} << QList<bool>{}
        << QStringList{u"a"_s, u"b"_s, u"c"_s, u"d"_s, u"e"_s} << 3;
    QTest::newRow("yes skips one file") << Inputs{u"pw"_s, u"wrong"_s, u"pw"_s} << QList<bool>{true}
                                        << QStringList{u"a"_s, u"b"_s, u"c"_s, u"e"_s} << 3;
    QTest::newRow("no stops, and keeps what was queued")
        << Inputs{u"pw"_s, u"wrong"_s} << QList<bool>{false} << QStringList{u"a"_s, u"b"_s, u"c"_s}
        << 2;
    QTest::newRow("cancel is a wrong password")
        << Inputs{std::nullopt} << QList<bool>{false} << QStringList{} << 1;
}

void tst_DownloadPicker::severalFilesPasswords()
{
    QFETCH(QList<std::optional<QString>>, inputs);
    QFETCH(QList<bool>, questions);
    QFETCH(QStringList, queuedNames);
    QFETCH(int, asked);
    const QString ip = u"10.0.0.5"_s, folder = u"C:\\S\\"_s;
    receive({record(u"a"_s, folder, u"KIM"_s, ip, verifier(u"pw"_s, ip, folder)),
             record(u"b"_s, folder, u"KIM"_s, ip, verifier(u"pw"_s, ip, folder)),
             record(u"c"_s, folder, u"KIM"_s, ip),
             record(u"d"_s, folder, u"KIM"_s, ip, verifier(u"other"_s, ip, folder)),
             record(u"e"_s, folder, u"KIM"_s, ip, verifier(u"pw"_s, ip, folder))});
    m_prompter->inputAnswers = inputs;
    m_prompter->questionAnswers = questions;
    m_picker->queueFiles(*m_browser, m_browser->records(), {u"/dest"_s, true});
    waitForTheWalk();
    QStringList names;
    for (const DownloadEntry &e : m_engine->list().entries())
        names << e.fileName;
    QCOMPARE(names, queuedNames);
    QCOMPARE(m_prompter->inputs.size(), asked);
    QCOMPARE(m_prompter->inputs.value(0).title, u"KIM님의 \"a\""_s);
    if (!questions.isEmpty())
        QCOMPARE(m_prompter->questions.value(0),
                 u"비밀번호가 일치하지 않습니다.\n계속 진행할까요?"_s);
    // The password travels with each protected file; none with the others.
    if (queuedNames.contains(u"c"_s))
        QCOMPARE(m_engine->list().entry(int(queuedNames.indexOf(u"c"_s))).password, QString());
    if (!queuedNames.isEmpty())
        QCOMPARE(queuedPasswords().value(0), u"pw"_s);
}

void tst_DownloadPicker::olderPeersScrambledPassword()
{
    // An older peer's field 7 is the scrambled password itself.
    receive({record(u"a"_s, u"C:\\S\\"_s, u"OLD"_s, u"10.0.0.9"_s, scramblePassword(u"pw"_s))});
    m_prompter->inputAnswers = {u"pw"_s};
    QCOMPARE(singleFilePassword(m_browser->record(0)).has_value(), true);
    m_prompter->inputAnswers = {u"nope"_s};
    QCOMPARE(singleFilePassword(m_browser->record(0)).has_value(), false);
}

void tst_DownloadPicker::folderTargets_data()
{
    QTest::addColumn<QStringList>("nodePath");
    QTest::addColumn<int>("tag");
    QTest::addColumn<QStringList>("targets");
    QTest::newRow("an owner node")
        << QStringList{u"HOST"_s} << 2
        << QStringList{u"HOST/C/Share/a.txt"_s, u"HOST/C/Share/Docs/d.txt"_s,
                       u"HOST/C/Share/Docs/Sub/b.txt"_s, u"HOST/D/root.txt"_s};
    QTest::newRow("the root with two owners")
        << QStringList{} << 2
        << QStringList{u"HOST/C/Share/a.txt"_s, u"HOST/C/Share/Docs/d.txt"_s,
                       u"HOST/C/Share/Docs/Sub/b.txt"_s, u"HOST/D/root.txt"_s, u"OTHER/E/x.txt"_s};
    QTest::newRow("a folder with its sub-items")
        << QStringList{u"HOST"_s, u"C:"_s, u"Share"_s, u"Docs"_s} << 2
        << QStringList{u"Docs/d.txt"_s, u"Docs/Sub/b.txt"_s};
    QTest::newRow("a folder without sub-items")
        << QStringList{u"HOST"_s, u"C:"_s, u"Share"_s, u"Docs"_s} << 1
        << QStringList{u"Docs/d.txt"_s};
    QTest::newRow("a drive root") << QStringList{u"HOST"_s, u"D:"_s} << 1
                                  << QStringList{u"D/root.txt"_s};
    QTest::newRow("hostile names never leave the folder")
        << QStringList{u"EVIL"_s} << 2 << QStringList{u"EVIL/E/ok.txt"_s};
}

void tst_DownloadPicker::folderTargets()
{
    QFETCH(QStringList, nodePath);
    QFETCH(int, tag);
    QFETCH(QStringList, targets);
    receive({record(u"a.txt"_s, u"C:\\Share\\"_s, u"HOST"_s, u"10.0.0.5"_s),
             record(u"d.txt"_s, u"C:\\Share\\Docs\\"_s, u"HOST"_s, u"10.0.0.5"_s),
             record(u"b.txt"_s, u"C:\\Share\\Docs\\Sub\\"_s, u"HOST"_s, u"10.0.0.5"_s),
             record(u"root.txt"_s, u"D:\\"_s, u"HOST"_s, u"10.0.0.5"_s),
             record(u"x.txt"_s, u"E:\\"_s, u"OTHER"_s, u"10.0.0.6"_s)});
    if (nodePath.value(0) == u"EVIL") {
        m_browser->restart();
        receive({record(u".."_s, u"E:\\"_s, u"EVIL"_s, u"10.0.0.7"_s),
                 record(u"passwd"_s, u"E:\\..\\..\\etc\\"_s, u"EVIL"_s, u"10.0.0.7"_s),
                 record(u"a/b"_s, u"E:\\"_s, u"EVIL"_s, u"10.0.0.7"_s),
                 record(u"x"_s, u"\\\\server\\share\\"_s, u"EVIL"_s, u"10.0.0.7"_s),
                 record(u"c\tc"_s, u"E:\\"_s, u"EVIL"_s, u"10.0.0.7"_s),
                 record(u"ok.txt"_s, u"E:\\"_s, u"EVIL"_s, u"10.0.0.7"_s)});
    }
    m_picker->queueNode(*m_browser, node(nodePath), tag, {u"/dest"_s, true});
    waitForTheWalk();
    QCOMPARE(queued(), targets);
    QVERIFY(m_prompter->informations.isEmpty());
}

void tst_DownloadPicker::nodeWithoutFilesIsTold()
{
    receive({record(u"a.txt"_s, u"C:\\Share\\"_s, u"HOST"_s, u"10.0.0.5"_s),
             record(u"..\\x"_s, u"C:\\Share\\"_s, u"BAD"_s, u"10.0.0.6"_s)});
    m_browser->removeRecords({0}); // the owner's rows were deleted
    m_picker->queueNode(*m_browser, node({u"HOST"_s}), 2, {u"/dest"_s, true});
    waitForTheWalk();
    QCOMPARE(m_prompter->informations, QStringList{u"다운받을 파일이 하나도 없습니다"_s});
}

void tst_DownloadPicker::windowAndScriptPlanAlike_data()
{
    QTest::addColumn<QStringList>("nodePath"); // the window's node of the folder tree
    QTest::addColumn<int>("tag");
    QTest::addColumn<QString>("folderName"); // the script's name for the same folder
    QTest::addColumn<QString>("password");   // typed, or given to the script
    QTest::addColumn<QStringList>("targets");
    QTest::addColumn<QStringList>("notQueued"); // the script's reasons
    const QStringList docs{u"Docs/d.txt"_s, u"Docs/Sub/b.txt"_s};
    QTest::newRow("a folder by its path")
        << QStringList{u"HOST"_s, u"C:"_s, u"Share"_s, u"Docs"_s} << 2 << u"C:\\Share\\Docs\\"_s
        << QString() << docs << QStringList{};
    QTest::newRow("the same without its trailing backslash")
        << QStringList{u"HOST"_s, u"C:"_s, u"Share"_s, u"Docs"_s} << 2 << u"C:\\Share\\Docs"_s
        << QString() << docs << QStringList{};
    QTest::newRow("its own files only")
        << QStringList{u"HOST"_s, u"C:"_s, u"Share"_s, u"Docs"_s} << 1 << u"C:\\Share\\Docs\\"_s
        << QString() << QStringList{u"Docs/d.txt"_s} << QStringList{};
    // A protected folder named without its trailing backslash still asks
    // for its password, and a right one fetches it.
    QTest::newRow("a protected folder, the right password")
        << QStringList{u"HOST"_s, u"C:"_s, u"Locked"_s} << 2 << u"C:\\Locked"_s << u"pw"_s
        << QStringList{u"Locked/s.txt"_s} << QStringList{};
    QTest::newRow("a protected folder, no password")
        << QStringList{u"HOST"_s, u"C:"_s, u"Locked"_s} << 2 << u"C:\\Locked"_s << QString()
        << QStringList{} << QStringList{u"password-needed"_s};
    QTest::newRow("a protected folder, a wrong password")
        << QStringList{u"HOST"_s, u"C:"_s, u"Locked"_s} << 2 << u"C:\\Locked\\"_s << u"px"_s
        << QStringList{} << QStringList{u"wrong-password"_s};
}

// The window's picker and a script name the same folder their own ways; the
// core plans both alike: the same files at the same targets, and the same
// files refused.
void tst_DownloadPicker::windowAndScriptPlanAlike()
{
    QFETCH(QStringList, nodePath);
    QFETCH(int, tag);
    QFETCH(QString, folderName);
    QFETCH(QString, password);
    QFETCH(QStringList, targets);
    QFETCH(QStringList, notQueued);
    const QString ip = u"10.0.0.5"_s, locked = u"C:\\Locked\\"_s;
    receive({record(u"a.txt"_s, u"C:\\Share\\"_s, u"HOST"_s, ip),
             record(u"d.txt"_s, u"C:\\Share\\Docs\\"_s, u"HOST"_s, ip),
             record(u"b.txt"_s, u"C:\\Share\\Docs\\Sub\\"_s, u"HOST"_s, ip),
             record(u"s.txt"_s, locked, u"HOST"_s, ip, verifier(u"pw"_s, ip, locked))});

    // The window: the node's command, its password typed when asked (a
    // wrong one, then "no" to going on).
    m_prompter->inputAnswers = {password.isEmpty() ? std::nullopt : std::optional(password)};
    m_prompter->questionAnswers = {false};
    m_picker->queueNode(*m_browser, node(nodePath), tag, {u"/dest"_s, true});
    waitForTheWalk();
    QCOMPARE(queued(), targets);
    // The queue ran them at once: they stop and leave.
    m_engine->stopEntries({});
    m_engine->remove(m_engine->list().idsOf({0, 1, 2, 3}));
    QCOMPARE(m_engine->list().count(), 0);

    // The script: the folder by name, as the bus hands it to the core.
    DownloadChoice choice;
    choice.names = {folderName};
    choice.withSubfolders = tag == 2;
    choice.owner = ip;
    const QString into = u"/dest"_s;
    const OrderPlan plan = m_orders->plan(*m_browser, choice, into);
    DownloadOrder *order = m_orders->order(plan, into, ExistingFile::Overwrite, password, this);
    QSignalSpy finished(order, &DownloadOrder::finished);
    QVERIFY(finished.wait(5000));
    QStringList scriptTargets;
    for (const DownloadEntry &e : m_engine->list().entries())
        scriptTargets << e.localTarget.mid(u"/dest/"_s.size());
    QCOMPARE(scriptTargets.size(), targets.size());
    // The script's folder lands below the folder it names, as the window's.
    for (qsizetype i = 0; i < targets.size(); ++i)
        QVERIFY2(scriptTargets[i].endsWith(targets[i]), qPrintable(scriptTargets[i]));
    QStringList reasons;
    for (const NotQueued &n : std::as_const(order->notQueued))
        reasons << notQueuedToken(n.reason);
    QCOMPARE(reasons, notQueued);
    delete order;
}

QTEST_GUILESS_MAIN(tst_DownloadPicker)
#include "tst_downloadpicker.moc"
