/*
 * Feeds fixed inputs to the command line parser, the text escaper, the table printer and the
 * progress line, and compares the results with exact expectations. Qt Test runs a test function
 * that has a partner ending in _data once for each row of the partner's table, and QFETCH takes
 * the row's values by column name and type. A parse ends in a request, in an error text, or in a
 * call for help or the version, and the tests tell these apart. No state is kept between the
 * tests, so they may run in any order.
 */
#include "cliparser.h"
#include "cliprogress.h"
#include "clitable.h"
#include "terminaltext.h"

#include <QTest>

using namespace corvina;
using namespace Qt::StringLiterals;

using Command = CliRequest::Command;
// Test tables carry their values by meta type, so a column of commands needs the type declared to
// Qt. The macro has to stand outside any namespace.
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
    void tables_data();
    void tables();
    void progressLine_data();
    void progressLine();
};

// Arguments come without the program's name. The positional column holds what remains once the
// command word, the options and the options' values are taken away; for share the action word goes
// as well. An empty "to" stands for no --to given.
void tst_CliParser::accepted_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<Command>("command");
    QTest::addColumn<QStringList>("positional");
    QTest::addColumn<QString>("to");
    QTest::addColumn<bool>("json");

    QTest::newRow("peers") << QStringList{"peers"} << Command::Peers << QStringList{} << ""
                           << false;
    // Options may stand before the command, so the parser cannot simply take the first argument as
    // the command word.
    QTest::newRow("peers as json, the option first")
        << QStringList{"--json", "peers"} << Command::Peers << QStringList{} << "" << true;
    QTest::newRow("ls a computer")
        << QStringList{"ls", "PC-ONE"} << Command::List << QStringList{"PC-ONE"} << "" << false;
    QTest::newRow("ls a folder of it")
        << QStringList{"ls", "10.0.0.5", "Z:\\share\\"} << Command::List
        << QStringList{"10.0.0.5", "Z:\\share\\"} << "" << false;
    QTest::newRow("search") << QStringList{"search", "*.mp3"} << Command::Search
                            << QStringList{"*.mp3"} << "" << false;
    // The word after --to belongs to the option: of the six arguments, three stay positional and
    // /tmp/in becomes the target folder.
    QTest::newRow("get two files into a folder, the option last")
        << QStringList{"get", "PC-ONE", "Z:\\a\\x.txt", "Z:\\a\\y.txt", "--to", "/tmp/in"}
        << Command::Get << QStringList{"PC-ONE", "Z:\\a\\x.txt", "Z:\\a\\y.txt"} << "/tmp/in"
        << false;
    // The joined form with = gives the same target folder as the form with a blank. The path's
    // trailing backslash must come through unchanged.
    QTest::newRow("get with --to=")
        << QStringList{"get", "--to=/tmp/in", "PC-ONE", "Z:\\a\\"} << Command::Get
        << QStringList{"PC-ONE", "Z:\\a\\"} << "/tmp/in" << false;
    QTest::newRow("downloads") << QStringList{"downloads", "--json"} << Command::Downloads
                               << QStringList{} << "" << true;
    QTest::newRow("start") << QStringList{"start"} << Command::Start << QStringList{} << ""
                           << false;
    // The option is not among the positional arguments; accepted() checks it apart from the
    // columns.
    QTest::newRow("start one over")
        << QStringList{"start", "3", "--over"} << Command::Start << QStringList{"3"} << "" << false;
    QTest::newRow("start two entries") << QStringList{"start", "3", "12"} << Command::Start
                                       << QStringList{"3", "12"} << "" << false;
    // Without an ID, stop and start are accepted with an empty list, while remove is refused in
    // refused_data().
    QTest::newRow("stop") << QStringList{"stop"} << Command::Stop << QStringList{} << "" << false;
    QTest::newRow("stop one") << QStringList{"stop", "7"} << Command::Stop << QStringList{"7"} << ""
                              << false;
    QTest::newRow("remove") << QStringList{"remove", "7", "8"} << Command::Remove
                            << QStringList{"7", "8"} << "" << false;
    QTest::newRow("clear") << QStringList{"clear"} << Command::Clear << QStringList{} << ""
                           << false;
    QTest::newRow("ping") << QStringList{"ping", "PC-ONE"} << Command::Ping << QStringList{"PC-ONE"}
                          << "" << false;
    QTest::newRow("info") << QStringList{"--json", "info"} << Command::Info << QStringList{} << ""
                          << true;
    QTest::newRow("quit") << QStringList{"quit"} << Command::Quit << QStringList{} << "" << false;
    QTest::newRow("get a bare name without clobbering")
        << QStringList{"get", "PC-ONE", "report.doc", "--no-clobber"} << Command::Get
        << QStringList{"PC-ONE", "report.doc"} << "" << false;
    // "comment" is the action here and is dropped, so the path and the new text are the two
    // positional arguments.
    QTest::newRow("share comment")
        << QStringList{"share", "comment", "/srv/a", "새 설명"} << Command::Share
        << QStringList{"/srv/a", "새 설명"} << "" << false;
    QTest::newRow("share list") << QStringList{"share", "list"} << Command::Share << QStringList{}
                                << "" << false;
    // Here the text follows --comment and is the option's value, so only the path stays
    // positional. Compare the row for share comment, where the text is positional.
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
    const CliParse parsed = CliParser::parse(arguments);
    // The request is there only when parsing succeeded. A failed check leaves the function, so the
    // lines below never reach into an empty request, and the parser's own error is printed.
    QVERIFY2(parsed.request, qPrintable(parsed.error));
    QCOMPARE(parsed.request->command, command);
    QCOMPARE(parsed.request->arguments, positional);
    QCOMPARE(parsed.request->targetFolder, to);
    QCOMPARE(parsed.request->json, json);
    // This has no column: the expected value is read off the arguments, so "start 3 --over" wants
    // true and a row without the option wants false.
    QCOMPARE(parsed.request->startOver, arguments.contains(u"--over"_s));
}

// Messages are compared whole, so a change of wording or of a usage line in the parser must be
// made here too. Each row has one thing wrong with it, which keeps the expected message
// independent of the order of the parser's checks.
void tst_CliParser::refused_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("message");
    QTest::newRow("nothing") << QStringList{}
                             << u"명령을 주세요. 'corvina-cli --help'로 명령들을 봅니다."_s;
    QTest::newRow("unknown command") << QStringList{"fetch"} << u"알 수 없는 명령입니다: fetch"_s;
    QTest::newRow("unknown option")
        << QStringList{"peers", "--fast"} << u"알 수 없는 옵션입니다: --fast"_s;
    QTest::newRow("ls without a computer")
        << QStringList{"ls"} << u"사용법: corvina-cli ls 컴퓨터 [폴더]"_s;
    QTest::newRow("get without a path")
        << QStringList{"get", "PC-ONE"}
        << u"사용법: corvina-cli get 컴퓨터 경로... [--to 폴더] [--resume] [--no-clobber] "
           "[--detach] [--password | --password-file 파일 | --password-stdin]"_s;
    QTest::newRow("--detach outside get")
        << QStringList{"start", "--detach"} << u"--detach 는 get 명령에만 씁니다."_s;
    QTest::newRow("two password sources")
        << QStringList{"get", "PC", "Z:\\a", "--password", "--password-stdin"}
        << u"--password, --password-file, --password-stdin 중 하나만 씁니다."_s;
    // --password-file and a bare --password are told different things after peers: this text also
    // names share password, the one further down does not.
    QTest::newRow("a password file for peers")
        << QStringList{"peers", "--password-file", "/tmp/pw"}
        << u"--password, --password-file, --password-stdin 은 get, share add, share password "
           "명령에만 씁니다."_s;
    QTest::newRow("search with two patterns")
        << QStringList{"search", "a", "b"} << u"사용법: corvina-cli search 검색어"_s;
    QTest::newRow("peers with an argument")
        << QStringList{"peers", "x"} << u"사용법: corvina-cli peers"_s;
    // An unknown action and a missing path both get the usage of the whole share command, not of
    // one action.
    QTest::newRow("share with an unknown action")
        << QStringList{"share", "rename", "/x"}
        << u"사용법: corvina-cli share list | share add 경로 [--comment 설명] [--password] | "
           "share remove 경로 | share comment 경로 설명 | share password 경로"_s;
    QTest::newRow("share add without a path")
        << QStringList{"share", "add"}
        << u"사용법: corvina-cli share list | share add 경로 [--comment 설명] [--password] | "
           "share remove 경로 | share comment 경로 설명 | share password 경로"_s;
    // ls and its computer are fine here; the option alone is refused. --to and --no-clobber share
    // one message.
    QTest::newRow("--to outside get") << QStringList{"ls", "PC", "--to", "/tmp"}
                                      << u"--to, --resume, --no-clobber 는 get 명령에만 씁니다."_s;
    QTest::newRow("--no-clobber outside get")
        << QStringList{"downloads", "--no-clobber"}
        << u"--to, --resume, --no-clobber 는 get 명령에만 씁니다."_s;
    QTest::newRow("--resume with --no-clobber")
        << QStringList{"get", "PC", "a.txt", "--resume", "--no-clobber"}
        << u"--resume 과 --no-clobber 는 함께 쓰지 않습니다."_s;
    // IDs are checked while parsing, so a word that is no number is refused before a command runs.
    QTest::newRow("an id that is none")
        << QStringList{"stop", "seven"}
        << u"ID는 'corvina-cli downloads'가 보여 주는 수입니다: seven"_s;
    QTest::newRow("remove without an id")
        << QStringList{"remove"} << u"사용법: corvina-cli remove ID..."_s;
    // The command named after help is looked up like any other and gets the same message as
    // "fetch" alone.
    QTest::newRow("help for a command that is none")
        << QStringList{"help", "fetch"} << u"알 수 없는 명령입니다: fetch"_s;
    QTest::newRow("--comment outside share add") << QStringList{"share", "list", "--comment", "x"}
                                                 << u"--comment 는 share add 명령에만 씁니다."_s;
    QTest::newRow("--password for peers") << QStringList{"peers", "--password"}
                                          << u"--password 는 get 과 share add 명령에만 씁니다."_s;
    // An empty value is refused rather than passed on, because an empty target folder in a request
    // already means that --to was not given.
    QTest::newRow("an empty --to")
        << QStringList{"get", "PC", "Z:\\a", "--to="} << u"--to 에 받을 폴더를 주세요."_s;
    QTest::newRow("--over outside start")
        << QStringList{"stop", "3", "--over"} << u"--over 는 start 명령에만 씁니다."_s;
}

void tst_CliParser::refused()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);
    const CliParse parsed = CliParser::parse(arguments);
    // A refusal must leave no request behind, whatever the error says.
    QVERIFY(!parsed.request);
    QCOMPARE(parsed.error, message);
}

void tst_CliParser::helpAndVersion()
{
    QVERIFY(CliParser::parse({u"--help"_s}).help);
    // An empty helpCommand asks for the general text, which helpText() gives when called without a
    // command.
    QVERIFY(CliParser::parse({u"--help"_s}).helpCommand.isEmpty());
    QVERIFY(CliParser::parse({u"--version"_s}).version);
    QVERIFY(CliParser::helpText().contains(u"get 컴퓨터 경로..."_s));
    // One command's help, both ways round.
    for (const QStringList &arguments :
         {QStringList{u"help"_s, u"get"_s}, QStringList{u"get"_s, u"--help"_s},
          QStringList{u"get"_s, u"-h"_s}}) {
        // "help get", "get --help" and "get -h" must come to the same result. The last two also
        // show that help wins over the missing computer and path, which "get" would otherwise be
        // refused for.
        const CliParse parsed = CliParser::parse(arguments);
        QVERIFY(parsed.help);
        QCOMPARE(parsed.helpCommand, u"get"_s);
    }
    const QString get = CliParser::helpText(u"get"_s);
    QVERIFY2(get.contains(u"--no-clobber"_s) && get.contains(u"유닉스 경로"_s), qPrintable(get));
    // One command's help keeps to that command, so nothing of share may turn up in it.
    QVERIFY(!get.contains(u"share add"_s));
    QVERIFY(CliParser::helpText().contains(u"4 컴퓨터가 답하지 않음"_s));
}

void tst_CliParser::plainOutput()
{
    // Neither output option changes the command, and --plain must not switch on json as a side
    // effect.
    const CliParse parsed = CliParser::parse({"--plain", "--no-header", "peers"});
    QVERIFY2(parsed.request, qPrintable(parsed.error));
    QVERIFY(parsed.request->plain && parsed.request->noHeader && !parsed.request->json);
    // The two output forms exclude each other. Only the refusal is checked here, not its wording.
    QVERIFY(!CliParser::parse({"--json", "--plain", "peers"}).request);
}

// Control and direction characters become visible escapes, while printable text passes unchanged.
// Backslashes are not doubled: the path's own "\a" looks the same as an escaped bell, so the shown
// form cannot be turned back into the text.
void tst_CliParser::peersTextsAreShownVisibly_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");
    QTest::newRow("plain Korean") << u"자료실 PC"_s << u"자료실 PC"_s;
    QTest::newRow("Windows path") << u"Z:\\srv\\a.txt"_s << u"Z:\\srv\\a.txt"_s;
    // ESC ]52 asks a terminal to set the clipboard, up to the bell. With ESC and the bell spelled
    // out, the rest is plain characters and the terminal does nothing with it.
    QTest::newRow("clipboard write")
        << u"\x1b]52;c;ZXZpbA==\x07PC"_s << u"\\e]52;c;ZXZpbA==\\aPC"_s;
    QTest::newRow("erase the line") << u"\x1b[2KBOSS"_s << u"\\e[2KBOSS"_s;
    // Tabs are escaped as well as line ends, since a raw one would split a field or a row of the
    // plain table.
    QTest::newRow("return and line feed") << u"a\rb\nc\td"_s << u"a\\rb\\nc\\td"_s;
    // U+009B is the one-character form of ESC [, so escaping ESC alone would not be enough.
    QTest::newRow("DEL and a C1 control") << u"x\x7fy\u009bz"_s << u"x\\x7fy\\x9bz"_s;
    // U+202E makes what follows run from right to left: unescaped, this name would read as
    // "abcexe.txt" on the screen.
    QTest::newRow("text turned around") << u"abc\u202Etxt.exe"_s << u"abc\\u202etxt.exe"_s;
    QTest::newRow("line separator") << u"a\u2028b"_s << u"a\\u2028b"_s;
}

void tst_CliParser::peersTextsAreShownVisibly()
{
    QFETCH(QString, text);
    QFETCH(QString, shown);
    QCOMPARE(visibleText(text), shown);
}

void tst_CliParser::tables_data()
{
    QTest::addColumn<int>("form");
    QTest::addColumn<bool>("header");
    QTest::addColumn<QString>("printed");
    // Fields are parted by one tab. The unknown size, -1 in the rows, prints as an empty field,
    // which leaves two tabs in a row so that the comment stays in the third field.
    const QString plain = u"파일\t크기\t설명\n"
                          "a b.txt\t1200\t주간 자료\n"
                          "c.iso\t\t\\e[2K\n"_s;
    QTest::newRow("plain: fields with blanks stay one field")
        << int(CliTable::Form::Plain) << true << plain;
    // Cutting at the first line end drops the header and keeps the rest, the final line end
    // included.
    QTest::newRow("plain without the header")
        << int(CliTable::Form::Plain) << false << plain.section(u'\n', 1);
    // The first column is as wide as "a b.txt", 7, plus a gap of 2. The Korean title takes 4
    // columns with its two characters, so 5 blanks follow it. The last column gets no padding.
    QTest::newRow("padded: wide characters take two columns") << int(CliTable::Form::Padded) << true
                                                              << u"파일     크기  설명\n"
                                                                 "a b.txt  1200  주간 자료\n"
                                                                 "c.iso          \\e[2K\n"_s;
    // JSON prints the row's whole map with its keys in alphabetical order, so "protected" appears
    // though no column names it. The size stays -1 and ESC gets JSON's own escape instead of the
    // visible form. The header flag adds no line.
    QTest::newRow("json: numbers as numbers, the texts as they are, an object a line")
        << int(CliTable::Form::Json) << true
        << u"[\n    {\"comment\":\"주간 자료\",\"name\":\"a b.txt\",\"protected\":false,"
           "\"size\":1200},\n"
           "    {\"comment\":\"\\u001b[2K\",\"name\":\"c.iso\",\"protected\":true,"
           "\"size\":-1}\n]\n"_s;
}

void tst_CliParser::tables()
{
    QFETCH(int, form);
    QFETCH(bool, header);
    QFETCH(QString, printed);
    // One set of rows serves the three forms. The second row holds the special cases: an unknown
    // size and a comment with a control character.
    const QList<QVariantMap> rows = {{{u"name"_s, u"a b.txt"_s},
                                      {u"size"_s, qint64(1200)},
                                      {u"comment"_s, u"주간 자료"_s},
                                      {u"protected"_s, false}},
                                     {{u"name"_s, u"c.iso"_s},
                                      {u"size"_s, qint64(-1)},
                                      {u"comment"_s, u"\x1b[2K"_s},
                                      {u"protected"_s, true}}};
    QString out;
    QTextStream stream(&out);
    // Each column pairs a title with the key it reads from the row's map. The form travels through
    // the table as an int and is cast back here.
    CliTable({{u"파일"_s, u"name"_s}, {u"크기"_s, u"size"_s}, {u"설명"_s, u"comment"_s}},
             CliTable::Form(form), header)
        .print(stream, rows);
    stream.flush();
    QCOMPARE(out, printed);
}

void tst_CliParser::progressLine_data()
{
    QTest::addColumn<qint64>("received");
    QTest::addColumn<qint64>("total");
    QTest::addColumn<double>("rate");
    QTest::addColumn<int>("columns");
    QTest::addColumn<QString>("line");
    // Being qint64, it makes the products below qint64 too. A table cell must have exactly its
    // column's type, which is also why the zeros are cast.
    const qint64 mib = 1024 * 1024;
    // 5 of 20 MiB is 25%, so 5 of the bar's 20 cells are filled. The 15 MiB left at 1 MiB/s take
    // 15 seconds.
    QTest::newRow("under way, with the rate and the time left")
        << 5 * mib << 20 * mib << double(mib) << 120
        << u"[#####               ]  25%  5.0 MiB / 20.0 MiB  1.0 MiB/s  0:15 남음  1/3  a.iso"_s;
    // A total of -1 leaves nothing to work out a share from, so the bar, the percentage and the
    // total are left out.
    QTest::newRow("before the size is known")
        << qint64(0) << qint64(-1) << 0.0 << 120 << u"0 B  1/3  a.iso"_s;
    // 4000 MiB at 1 MiB/s take 4000 seconds: 1 hour, 6 minutes and 40 seconds. 4000 / 1024 gives
    // the 3.9 GiB.
    QTest::newRow("hours left")
        << qint64(0) << 4000 * mib << double(mib) << 120
        << u"[                    ]   0%  0 B / 3.9 GiB  1.0 MiB/s  1:06:40 남음  1/3  a.iso"_s;
    // The line without rate and time is 59 columns wide; the rate's 11 more would not fit into 60.
    QTest::newRow("a narrow terminal: the time left and the rate give way first")
        << 5 * mib << 20 * mib << double(mib) << 60
        << u"[#####               ]  25%  5.0 MiB / 20.0 MiB  1/3  a.iso"_s;
    // Bar and percentage take 27 columns, the name with its gap 7: 34 of 36. The count would add
    // 5.
    QTest::newRow("then the sizes and the count")
        << 5 * mib << 20 * mib << double(mib) << 36 << u"[#####               ]  25%  a.iso"_s;
    // After the 27 columns and a gap of 2, the name is cut to 10: five characters, the ellipsis
    // and the ending ".iso", which still tells the file's type.
    QTest::newRow("then the name loses its middle")
        << 5 * mib << 20 * mib << double(mib) << 40 << u"[#####               ]  25%  a-ver….iso"_s;
    // Only 3 columns remain beside the bar and 2 would go to the gap, so the name is dropped
    // altogether.
    QTest::newRow("too narrow for a name")
        << 5 * mib << 20 * mib << 0.0 << 30 << u"[#####               ]  25%"_s;
}

void tst_CliParser::progressLine()
{
    QFETCH(qint64, received);
    QFETCH(qint64, total);
    QFETCH(double, rate);
    QFETCH(int, columns);
    QFETCH(QString, line);
    // The name hangs on the row's tag, so renaming that row in the table also means changing it
    // here. The view makes this a comparison of the characters, not of two pointers.
    const QString name = QTest::currentDataTag() == QByteArrayView("then the name loses its middle")
                             ? u"a-very-long-name-of-a-movie.iso"_s
                             : u"a.iso"_s;
    QCOMPARE(CliProgress::line(received, total, rate, 1, 3, name, columns), line);
}

// No application object is created, so nothing tested here may depend on one or on an event loop.
QTEST_APPLESS_MAIN(tst_CliParser)
#include "tst_cliparser.moc"
