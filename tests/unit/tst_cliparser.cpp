/*
 * Feeds argument lists to parseCli() and compares the CliParse it returns: a request with command,
 * positionals and options when the line is good, an error text and no request when it is not, or
 * the help and version flags. Two tables drive most of this, one of accepted and one of refused
 * lines, with a single test function run for each row. A separate table checks visibleText(),
 * which turns control and direction characters in peers' texts into printable escapes.
 */
#include "cliparser.h"
#include "terminaltext.h"

#include <QTest>

using namespace corvina;
using namespace Qt::StringLiterals;

using Command = CliRequest::Command;
// The command column of the accepted table stores this enum as a meta type. The macro has to stand
// at global scope, outside any namespace.
Q_DECLARE_METATYPE(CliRequest::Command)

// corvina-cli's command line: every command, its options, and what bad
// input is told.
class tst_CliParser : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void accepted_data();
    void accepted();
    void refused_data();
    void refused();
    void helpAndVersion();
    void plainOutput();
    void peersTextsAreShownVisibly_data();
    void peersTextsAreShownVisibly();
};

void tst_CliParser::accepted_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<Command>("command");
    QTest::addColumn<QStringList>("positional");
    QTest::addColumn<QString>("to");
    QTest::addColumn<bool>("json");

    QTest::newRow("peers") << QStringList{"peers"} << Command::Peers << QStringList{} << ""
                           << false;
    // Options and command may come in either order, so json must be true here although the option
    // precedes the command.
    QTest::newRow("peers as json, the option first")
        << QStringList{"--json", "peers"} << Command::Peers << QStringList{} << "" << true;
    QTest::newRow("ls a computer")
        << QStringList{"ls", "PC-ONE"} << Command::List << QStringList{"PC-ONE"} << "" << false;
    QTest::newRow("ls a folder of it")
        << QStringList{"ls", "10.0.0.5", "Z:\\share\\"} << Command::List
        << QStringList{"10.0.0.5", "Z:\\share\\"} << "" << false;
    QTest::newRow("search") << QStringList{"search", "*.mp3"} << Command::Search
                            << QStringList{"*.mp3"} << "" << false;
    QTest::newRow("get two files into a folder, the option last")
        << QStringList{"get", "PC-ONE", "Z:\\a\\x.txt", "Z:\\a\\y.txt", "--to", "/tmp/in"}
        << Command::Get << QStringList{"PC-ONE", "Z:\\a\\x.txt", "Z:\\a\\y.txt"} << "/tmp/in"
        << false;
    // --to=value and --to value mean the same, and the option may stand between the command and
    // its positionals.
    QTest::newRow("get with --to=")
        << QStringList{"get", "--to=/tmp/in", "PC-ONE", "Z:\\a\\"} << Command::Get
        << QStringList{"PC-ONE", "Z:\\a\\"} << "/tmp/in" << false;
    QTest::newRow("downloads") << QStringList{"downloads", "--json"} << Command::Downloads
                               << QStringList{} << "" << true;
    QTest::newRow("start") << QStringList{"start"} << Command::Start << QStringList{} << ""
                           << false;
    QTest::newRow("stop") << QStringList{"stop"} << Command::Stop << QStringList{} << "" << false;
    QTest::newRow("share list") << QStringList{"share", "list"} << Command::Share << QStringList{}
                                << "" << false;
    // The word add is taken as the action and the comment as an option's value, so the path alone
    // is left as a positional.
    QTest::newRow("share add with a comment")
        << QStringList{"share", "add", "/srv/music", "--comment", "노래 모음"} << Command::Share
        << QStringList{"/srv/music"} << "" << false;
    QTest::newRow("check") << QStringList{"check"} << Command::Check << QStringList{} << ""
                           << false;
    QTest::newRow("check one computer") << QStringList{"check", "10.0.0.5"} << Command::Check
                                        << QStringList{"10.0.0.5"} << "" << false;
}

void tst_CliParser::accepted()
{
    QFETCH(QStringList, arguments);
    QFETCH(Command, command);
    QFETCH(QStringList, positional);
    QFETCH(QString, to);
    QFETCH(bool, json);
    const CliParse parsed = parseCli(arguments);
    // Comes first because the checks below dereference request; on failure the parser's own error
    // text is printed.
    QVERIFY2(parsed.request, qPrintable(parsed.error));
    QCOMPARE(parsed.request->command, command);
    QCOMPARE(parsed.request->arguments, positional);
    QCOMPARE(parsed.request->targetFolder, to);
    QCOMPARE(parsed.request->json, json);
}

void tst_CliParser::refused_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("message");
    QTest::newRow("nothing") << QStringList{}
                             << u"명령을 주세요. 'corvina-cli --help'로 명령들을 봅니다."_s;
    QTest::newRow("unknown command") << QStringList{"fetch"} << u"알 수 없는 명령입니다: fetch"_s;
    // The English sentence is part of the expected message and names the option without its
    // dashes, so a reworded or translated one fails this row.
    QTest::newRow("unknown option")
        << QStringList{"peers", "--fast"} << u"알 수 없는 옵션입니다: Unknown option 'fast'."_s;
    QTest::newRow("ls without a computer")
        << QStringList{"ls"} << u"사용법: corvina-cli ls 컴퓨터 [폴더]"_s;
    QTest::newRow("get without a path")
        << QStringList{"get", "PC-ONE"} << u"사용법: corvina-cli get 컴퓨터 경로... [--to 폴더]"_s;
    QTest::newRow("search with two patterns")
        << QStringList{"search", "a", "b"} << u"사용법: corvina-cli search 검색어"_s;
    QTest::newRow("peers with an argument")
        << QStringList{"peers", "x"} << u"사용법: corvina-cli peers"_s;
    QTest::newRow("share with an unknown action")
        << QStringList{"share", "rename", "/x"}
        << u"사용법: corvina-cli share list | share add 경로 | share remove 경로"_s;
    QTest::newRow("share add without a path")
        << QStringList{"share", "add"}
        << u"사용법: corvina-cli share list | share add 경로 | share remove 경로"_s;
    // ls PC is a good line by itself, so it is the option that gets refused here, not the
    // arguments.
    QTest::newRow("--to outside get")
        << QStringList{"ls", "PC", "--to", "/tmp"} << u"--to 와 --resume 은 get 명령에만 씁니다."_s;
    QTest::newRow("--comment outside share add") << QStringList{"share", "list", "--comment", "x"}
                                                 << u"--comment 는 share add 명령에만 씁니다."_s;
    QTest::newRow("--password for peers") << QStringList{"peers", "--password"}
                                          << u"--password 는 get 과 share add 명령에만 씁니다."_s;
    // The option is there with an empty value and the positionals suffice, so the message is about
    // the folder and not the usage of get.
    QTest::newRow("an empty --to")
        << QStringList{"get", "PC", "Z:\\a", "--to="} << u"--to 에 받을 폴더를 주세요."_s;
}

void tst_CliParser::refused()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);
    const CliParse parsed = parseCli(arguments);
    QVERIFY(!parsed.request);
    QCOMPARE(parsed.error, message);
}

void tst_CliParser::helpAndVersion()
{
    QVERIFY(parseCli({u"--help"_s}).help);
    QVERIFY(parseCli({u"peers"_s, u"-h"_s}).help);
    QVERIFY(parseCli({u"--version"_s}).version);
    QVERIFY(cliHelpText().contains(u"get 컴퓨터 경로..."_s));
}

void tst_CliParser::plainOutput()
{
    const CliParse parsed = parseCli({"--plain", "--no-header", "peers"});
    QVERIFY2(parsed.request, qPrintable(parsed.error));
    QVERIFY(parsed.request->plain && parsed.request->noHeader && !parsed.request->json);
    // --json and --plain are each accepted with peers, but not together: both choose the output
    // form.
    QVERIFY(!parseCli({"--json", "--plain", "peers"}).request);
}

void tst_CliParser::peersTextsAreShownVisibly_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");
    QTest::newRow("plain Korean") << u"자료실 PC"_s << u"자료실 PC"_s;
    // Backslashes are not doubled, so paths stay readable. The price is that \a in this path looks
    // the same as the escaped BEL in the next row.
    QTest::newRow("Windows path") << u"Z:\\srv\\a.txt"_s << u"Z:\\srv\\a.txt"_s;
    QTest::newRow("clipboard write")
        << u"\x1b]52;c;ZXZpbA==\x07PC"_s << u"\\e]52;c;ZXZpbA==\\aPC"_s;
    QTest::newRow("erase the line") << u"\x1b[2KBOSS"_s << u"\\e[2KBOSS"_s;
    QTest::newRow("return and line feed") << u"a\rb\nc\td"_s << u"a\\rb\\nc\\td"_s;
    // Characters without a short escape get their code in hex: two digits here, four in the rows
    // below.
    QTest::newRow("DEL and a C1 control") << u"x\x7fy\u009bz"_s << u"x\\x7fy\\x9bz"_s;
    // U+202E makes what follows run right to left, so the raw name would show as abcexe.txt and
    // hide its real ending.
    QTest::newRow("text turned around") << u"abc\u202Etxt.exe"_s << u"abc\\u202etxt.exe"_s;
    QTest::newRow("line separator") << u"a\u2028b"_s << u"a\\u2028b"_s;
}

void tst_CliParser::peersTextsAreShownVisibly()
{
    QFETCH(QString, text);
    QFETCH(QString, shown);
    QCOMPARE(visibleText(text), shown);
}

// No application object exists here, so parseCli() and visibleText() have to work without one.
QTEST_APPLESS_MAIN(tst_CliParser)
#include "tst_cliparser.moc"
