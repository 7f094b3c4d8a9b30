/*
 * Turns the argument list of corvina-cli into one outcome: a request, a demand for help or the
 * version, or an error text. A constant table of commands drives both halves: parse() takes the
 * argument counts and usage from it, helpText() the texts to show. In parse(), Qt's parser first
 * separates options from positional arguments, then help and version are settled, then the command
 * is looked up and its arguments and options are checked. The first check that fails returns with
 * the error set, and the request is handed over only after the last one. No state is kept between
 * calls.
 */
#include "cliparser.h"

#include <QCommandLineParser>

namespace corvina {

namespace {

// One row of the command table. The texts are plain literals that are only marked for translation
// here and translated when they are shown, so the table does not depend on a translator being
// installed when it is built.
struct CommandShape
{
    // Matched exactly and never translated, so commands are typed the same in every language.
    const char *name;
    CliRequest::Command command;
    // Share and trust count their action word too: "share add /srv" has two.
    int minimum; // positional arguments after the command
    int maximum; // -1: any number
    // Starts with the command name, because it is put straight behind "corvina-cli" in the help
    // and in error texts.
    const char *usage;
    const char *summary; // one line of the overview
    // Has to be "" when there is nothing to add, not null: helpText() reads its first character.
    const char *details; // more for "help COMMAND", or empty
};

// The commands in the order the help shows them. The texts are the
// program's own (Korean) and go through the translation.
const CommandShape Commands[] = {
    {"peers", CliRequest::Command::Peers, 0, 0, "peers",
     QT_TRANSLATE_NOOP("CliParser", "알림이 들린 컴퓨터들"), ""},
    {"ls", CliRequest::Command::List, 1, 2, QT_TRANSLATE_NOOP("CliParser", "ls 컴퓨터 [폴더]"),
     QT_TRANSLATE_NOOP("CliParser", "한 컴퓨터의 공개 파일 목록"),
     QT_TRANSLATE_NOOP("CliParser", "컴퓨터는 이름이나 주소로 줍니다. 폴더를 주면 그 폴더의 파일만 "
                                    "보여 줍니다(Z:\\share\\ 또는 /share/). '경로' 열이 get에 줄 "
                                    "경로입니다.")},
    {"search", CliRequest::Command::Search, 1, 1, QT_TRANSLATE_NOOP("CliParser", "search 검색어"),
     QT_TRANSLATE_NOOP("CliParser", "모든 컴퓨터의 공개 파일 검색"),
     QT_TRANSLATE_NOOP("CliParser", "창의 검색과 같은 규칙으로 찾습니다(*, ?, ','로 여럿).")},
    {"get", CliRequest::Command::Get, 2, -1,
     QT_TRANSLATE_NOOP("CliParser", "get 컴퓨터 경로... [--to 폴더] [--resume] [--no-clobber] "
                                    "[--detach] [--password | --password-file 파일 | "
                                    "--password-stdin]"),
     QT_TRANSLATE_NOOP("CliParser", "파일(경로가 '\\'나 '/'로 끝나면 폴더)을 받습니다"),
     QT_TRANSLATE_NOOP("CliParser",
                       "경로는 소유자의 경로(Z:\\srv\\a.doc), 유닉스 경로(/srv/a.doc), 또는 "
                       "목록에서 하나뿐인 파일 이름입니다. 폴더는 하위 폴더까지 받습니다.\n"
                       "  --to 폴더     받을 폴더(기본: 지금 폴더)\n"
                       "  --resume      있는 파일은 이어받습니다\n"
                       "  --no-clobber  있는 파일은 받지 않습니다\n"
                       "  --detach      대기열에 넣고 항목 ID만 출력합니다(따라가지 않음)\n"
                       "  --password    비밀번호를 먼저 묻습니다(터미널에서만)\n"
                       "  --password-file 파일  파일의 첫 줄이 비밀번호입니다\n"
                       "  --password-stdin      표준 입력의 한 줄이 비밀번호입니다\n"
                       "터미널이 없으면 비밀번호를 묻지 않습니다: 보호된 파일은 그 까닭과 함께 "
                       "받지 못합니다.\n"
                       "모든 파일이 온전히 도착해야 0으로 끝나고, 받지 못한 파일은 그 까닭과 "
                       "함께 알립니다. 터미널이면 표준 오류에 진행 상황을 보여 줍니다.")},
    {"downloads", CliRequest::Command::Downloads, 0, 0, "downloads",
     QT_TRANSLATE_NOOP("CliParser", "다운로드 목록(항목마다 ID)"), ""},
    {"start", CliRequest::Command::Start, 0, -1,
     QT_TRANSLATE_NOOP("CliParser", "start [ID...] [--over]"),
     QT_TRANSLATE_NOOP("CliParser", "대기, 중지, 실패한 항목을 다시 받습니다(ID가 없으면 모두)"),
     QT_TRANSLATE_NOOP("CliParser", "이 목록이 받다 만 파일은 이어받습니다.\n"
                                    "  --over  처음부터 다시 받습니다\n"
                                    "시작할 수 없는 항목은 그 까닭(토큰)과 함께 알리고 1로 "
                                    "끝납니다.")},
    {"stop", CliRequest::Command::Stop, 0, -1, QT_TRANSLATE_NOOP("CliParser", "stop [ID...]"),
     QT_TRANSLATE_NOOP("CliParser", "항목을 멈춥니다(ID가 없으면 모두)"), ""},
    {"remove", CliRequest::Command::Remove, 1, -1, QT_TRANSLATE_NOOP("CliParser", "remove ID..."),
     QT_TRANSLATE_NOOP("CliParser", "항목을 목록에서 지웁니다(받는 중인 것은 먼저 stop)"), ""},
    {"clear", CliRequest::Command::Clear, 0, 0, "clear",
     QT_TRANSLATE_NOOP("CliParser", "전송이 끝난 항목을 목록에서 지웁니다"), ""},
    {"share", CliRequest::Command::Share, 1, 3,
     QT_TRANSLATE_NOOP("CliParser",
                       "share list | share add 경로 [--comment 설명] [--password] | share remove "
                       "경로 | share comment 경로 설명 | share password 경로"),
     QT_TRANSLATE_NOOP("CliParser", "공유 목록과 공유 설정"),
     QT_TRANSLATE_NOOP("CliParser", "share password 는 새 비밀번호를 터미널에서 묻습니다(빈 줄: "
                                    "없앰). 스크립트는 --password-file 파일 또는 "
                                    "--password-stdin 으로 줍니다.")},
    {"check", CliRequest::Command::Check, 0, 1, QT_TRANSLATE_NOOP("CliParser", "check [주소]"),
     QT_TRANSLATE_NOOP("CliParser", "네트워크 점검, 또는 한 컴퓨터에 닿는지"), ""},
    {"network", CliRequest::Command::Network, 0, 2,
     QT_TRANSLATE_NOOP("CliParser", "network [allow | everywhere on|off]"),
     QT_TRANSLATE_NOOP("CliParser", "지금 네트워크와 여기서 공유하는지"),
     QT_TRANSLATE_NOOP("CliParser", "allow: 지금 네트워크에서 공유합니다(기억합니다).\n"
                                    "everywhere on|off: 모든 네트워크에서 공유할지 정합니다.")},
    {"ping", CliRequest::Command::Ping, 1, 1, QT_TRANSLATE_NOOP("CliParser", "ping 컴퓨터"),
     QT_TRANSLATE_NOOP("CliParser", "한 컴퓨터에 Ping을 보냅니다(창의 Ping과 같게)"), ""},
    {"trust", CliRequest::Command::Trust, 2, 2,
     QT_TRANSLATE_NOOP("CliParser", "trust forget|clear|strict 컴퓨터"),
     QT_TRANSLATE_NOOP("CliParser", "한 컴퓨터의 고정된 신원을 잊거나(바뀐 신원을 받아들임), "
                                    "채널이 없을 때 암호화 없이 받을지 정합니다"),
     QT_TRANSLATE_NOOP("CliParser",
                       "forget: 그 컴퓨터에서 확인 코드를 보고 같을 때만 쓰세요. 다음에 그 "
                       "컴퓨터가 증명하는 신원이 새로 고정됩니다.\n"
                       "clear: 그 컴퓨터의 채널에 닿지 않을 때 파일을 예전 방식(암호화 "
                       "없음)으로 받습니다.\n"
                       "strict: 다시 채널로만 받습니다(처음부터 그렇습니다).")},
    {"info", CliRequest::Command::Info, 0, 0, "info",
     QT_TRANSLATE_NOOP("CliParser", "실행 중인 corvina의 이름, 주소, 받을 폴더..."), ""},
    {"quit", CliRequest::Command::Quit, 0, 0, "quit",
     QT_TRANSLATE_NOOP("CliParser", "실행 중인 corvina를 끝냅니다"), ""},
};

// Finds the row by a linear, case-sensitive search, or gives null for an unknown name, which
// callers have to test. The pointer goes into the static table, so it stays valid.
const CommandShape *shapeOf(const QString &name)
{
    for (const CommandShape &shape : Commands) {
        if (name == QLatin1StringView(shape.name))
            return &shape;
    }
    return nullptr;
}

// A free function has no tr() of its own, so the context is spelled out. It must stay the
// "CliParser" that the table's marks use, or the lookup finds nothing. Usages without a mark, such
// as "peers", come back unchanged when no translation exists.
QString usageOf(const CommandShape &shape)
{
    return QCoreApplication::translate("CliParser", shape.usage);
}

} // namespace

// An empty name gives the overview of all commands, a known one its own page, and an unknown one a
// null string. parse() refuses unknown names itself, so a helpCommand from a result with help set
// always has a page.
QString CliParser::helpText(const QString &command)
{
    if (!command.isEmpty()) {
        const CommandShape *shape = shapeOf(command);
        if (!shape)
            return {};
        QString text =
            tr("사용법: corvina-cli %1").arg(usageOf(*shape)) + u'\n' + tr(shape->summary) + u'\n';
        // Tests for "" by the first character. Without it, commands such as "peers" would end in
        // stray blank lines.
        if (*shape->details)
            text += u'\n' + tr(shape->details) + u'\n';
        return text;
    }
    QString text = tr("사용법: corvina-cli [--json | --plain [--no-header]] 명령 [인자...]\n"
                      "실행 중인 corvina(창 또는 'corvina --headless')에 세션 버스로 "
                      "명령합니다. 실행 중인 것이 없으면 'corvina --headless'를 시작합니다"
                      "(설치된 경우).\n\n명령:\n");
    // Both texts go into one arg() call, which replaces the markers in a single pass, so a "%2"
    // inside a usage text would not be taken for a marker.
    for (const CommandShape &shape : Commands)
        text += QStringLiteral("  %1\n      %2\n").arg(usageOf(shape), tr(shape.summary));
    text += tr("\n'corvina-cli help 명령' 또는 'corvina-cli 명령 --help'로 한 명령을 자세히 "
               "봅니다.\n\n옵션:\n"
               "  --json         표 대신 JSON으로 출력합니다(키와 값은 corvina-cli(1))\n"
               "  --plain        표를 탭으로 나누고 줄을 맞추지 않습니다(스크립트용)\n"
               "  --no-header    표의 머리줄을 빼고 출력합니다\n"
               "  --timeout 초   corvina가 한 번 답하기를 기다리는 가장 긴 시간(기본 60)\n"
               "  -h, --help     이 도움말\n"
               "  -v, --version  버전\n\n"
               "끝남 코드: 0 성공, 1 실패(받지 못한 파일, 거절), 2 잘못된 명령,\n"
               "3 실행 중인 corvina 없음(또는 도중에 끝남), 4 컴퓨터가 답하지 않음,\n"
               "5 세션 버스 없음, 6 알 수 없는 컴퓨터, 7 corvina가 제때 답하지 않음,\n"
               "130 Ctrl-C.\n");
    return text;
}

// Expects the arguments without the program name.
CliParse CliParser::parse(const QStringList &arguments)
{
    CliParse result;
    QCommandLineParser parser;
    // Lets options stand behind the command, as in "get PC a.doc --resume". Otherwise everything
    // after "get" would be counted as positional.
    parser.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsOptions);
    const QCommandLineOption json(QStringLiteral("json"));
    const QCommandLineOption plain(QStringLiteral("plain"));
    const QCommandLineOption noHeader(QStringLiteral("no-header"));
    // The third constructor argument names a value and so makes the option take one, as "--to DIR"
    // or "--to=DIR". Options built without it are plain flags.
    const QCommandLineOption to(QStringLiteral("to"), QString(), QStringLiteral("folder"));
    const QCommandLineOption comment(QStringLiteral("comment"), QString(), QStringLiteral("text"));
    const QCommandLineOption password(QStringLiteral("password"));
    const QCommandLineOption passwordFile(QStringLiteral("password-file"), QString(),
                                          QStringLiteral("file"));
    const QCommandLineOption passwordStdin(QStringLiteral("password-stdin"));
    const QCommandLineOption resume(QStringLiteral("resume"));
    const QCommandLineOption noClobber(QStringLiteral("no-clobber"));
    const QCommandLineOption over(QStringLiteral("over"));
    const QCommandLineOption detach(QStringLiteral("detach"));
    const QCommandLineOption timeout(QStringLiteral("timeout"), QString(),
                                     QStringLiteral("seconds"));
    const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")});
    const QCommandLineOption version(QStringList{QStringLiteral("v"), QStringLiteral("version")});
    parser.addOptions({json, plain, noHeader, to, comment, password, passwordFile, passwordStdin,
                       resume, noClobber, over, detach, timeout, help, version});
    // Qt skips the first entry as the program name, so one is put in front. parse() is used rather
    // than process(), which would print and exit by itself instead of letting the error be
    // returned.
    if (!parser.parse(QStringList{QStringLiteral("corvina-cli")} + arguments)) {
        // In our own words: Qt's would repeat what ours says.
        const QStringList unknown = parser.unknownOptionNames();
        // Unknown options are reported before a missing value, and only the first is named. Long
        // names get two dashes back, one-letter names a single one.
        if (!unknown.isEmpty()) {
            const QString &name = unknown.first();
            result.error =
                tr("알 수 없는 옵션입니다: %1")
                    .arg((name.size() > 1 ? QStringLiteral("--") : QStringLiteral("-")) + name);
        } else if (const QString last = arguments.value(arguments.size() - 1);
                   last.startsWith(u"--")) {
            // A value can only be missing at the very end, since Qt takes whatever argument
            // follows as the value: in "--to --resume" the folder is "--resume".
            result.error = tr("옵션 %1 에 값을 주세요.").arg(last);
        } else {
            result.error = parser.errorText();
        }
        return result;
    }
    // A copy that is consumed from the front: first the command goes, then for share the action.
    QStringList positional = parser.positionalArguments();
    // "help COMMAND", "COMMAND --help" and "--help" alone.
    if (positional.value(0) == u"help" || parser.isSet(help)) {
        result.help = true;
        // value() gives an empty string past the end, so "help get" and "get --help" both name
        // "get", while "help" and "--help" alone leave the name empty and mean the overview. This
        // runs before the counts are checked, so "get --help" needs no computer or path.
        result.helpCommand =
            positional.value(0) == u"help" ? positional.value(1) : positional.value(0);
        if (!result.helpCommand.isEmpty() && !shapeOf(result.helpCommand)) {
            // Help is withdrawn so that a misspelt name ends as an error and not as an empty page.
            result.help = false;
            result.error = tr("알 수 없는 명령입니다: %1").arg(result.helpCommand);
        }
        return result;
    }
    // Comes after help, which wins when both are given, and before the test for a command, which
    // "--version" does not need.
    if (parser.isSet(version)) {
        result.version = true;
        return result;
    }
    if (positional.isEmpty()) {
        result.error = tr("명령을 주세요. 'corvina-cli --help'로 명령들을 봅니다.");
        return result;
    }
    // From here on the list holds just what follows the command, which is what the table's bounds
    // count.
    const QString name = positional.takeFirst();
    const CommandShape *shape = shapeOf(name);
    if (!shape) {
        result.error = tr("알 수 없는 명령입니다: %1").arg(name);
        return result;
    }
    const QString usage = tr("사용법: corvina-cli %1").arg(usageOf(*shape));
    // "get PC" has one argument where two are needed, and "ls" with three exceeds its two; both
    // are answered with the usage line. A maximum of -1 skips the upper test.
    if (positional.size() < shape->minimum ||
        (shape->maximum >= 0 && positional.size() > shape->maximum)) {
        result.error = usage;
        return result;
    }
    // Filled step by step but copied into the result only at the end, so a failed parse never
    // exposes a half-checked request.
    CliRequest request;
    request.command = shape->command;
    request.json = parser.isSet(json);
    request.plain = parser.isSet(plain);
    request.noHeader = parser.isSet(noHeader);
    // --plain and --no-header may be combined with each other, but not with JSON.
    if (request.json && (request.plain || request.noHeader)) {
        result.error = tr("--json 은 --plain, --no-header 와 함께 쓰지 않습니다.");
        return result;
    }
    request.askPassword = parser.isSet(password);
    // value() is empty both for an absent option and for "--password-file=", so later checks ask
    // isSet() to tell them apart. If the option is repeated, the last value counts.
    request.passwordFile = parser.value(passwordFile);
    request.passwordStdin = parser.isSet(passwordStdin);
    request.resume = parser.isSet(resume);
    request.noClobber = parser.isSet(noClobber);
    request.startOver = parser.isSet(over);
    request.detach = parser.isSet(detach);
    if (request.detach && request.command != CliRequest::Command::Get) {
        result.error = tr("--detach 는 get 명령에만 씁니다.");
        return result;
    }
    if (request.startOver && request.command != CliRequest::Command::Start) {
        result.error = tr("--over 는 start 명령에만 씁니다.");
        return result;
    }
    if (parser.isSet(timeout)) {
        bool number = false;
        const int seconds = parser.value(timeout).toInt(&number);
        // toInt() clears the flag for text such as "abc" or "1.5" and for numbers too large for an
        // int. Without the option, timeoutSeconds keeps the value a new request starts with.
        if (!number || seconds < 1 || seconds > MaximumTimeoutSeconds) {
            result.error = tr("--timeout 에는 1에서 %1 사이의 초를 주세요: %2")
                               .arg(MaximumTimeoutSeconds)
                               .arg(parser.value(timeout));
            return result;
        }
        request.timeoutSeconds = seconds;
    }
    request.targetFolder = parser.value(to);
    request.comment = parser.value(comment);
    if (request.command == CliRequest::Command::Share) {
        // Cannot run on an empty list, because the table demands at least one argument for share.
        request.shareAction = positional.takeFirst();
        const qsizetype rest = positional.size();
        const QString &action = request.shareAction;
        // The table only bounds share to one to three arguments, so the exact number is checked
        // per action here. "share add" alone leaves a rest of 0 and fails, "share comment /srv
        // text" leaves 2 and fits. An unknown action matches no branch and gets the usage line
        // too.
        const bool fits =
            (action == u"list" && rest == 0) ||
            ((action == u"add" || action == u"remove" || action == u"password") && rest == 1) ||
            (action == u"comment" && rest == 2);
        if (!fits) {
            result.error = usage;
            return result;
        }
    }
    // The table has already ensured exactly two arguments, so only the action word is left to
    // check. Unlike share's, it stays in the list and is passed on as the first argument.
    if (shape->command == CliRequest::Command::Trust &&
        !QStringList{QStringLiteral("forget"), QStringLiteral("clear"), QStringLiteral("strict")}
             .contains(positional.value(0))) {
        result.error = usage;
        return result;
    }
    if (shape->command == CliRequest::Command::Network) {
        const bool show = positional.isEmpty();
        const bool allow = positional == QStringList{QStringLiteral("allow")};
        // The size is tested first because it guards the two index accesses. "network everywhere"
        // without on or off fits none of the three forms and is refused.
        const bool everywhere = positional.size() == 2 && positional[0] == u"everywhere" &&
                                (positional[1] == u"on" || positional[1] == u"off");
        if (!show && !allow && !everywhere) {
            result.error = usage;
            return result;
        }
    }
    const bool takesIds = request.command == CliRequest::Command::Start ||
                          request.command == CliRequest::Command::Stop ||
                          request.command == CliRequest::Command::Remove;
    if (takesIds) {
        // IDs have to be positive: "0" is refused as a value, while "-3", "abc" and an overflowing
        // number fail to convert. An empty list passes for start and stop, where it stands for all
        // entries; remove has a minimum of one.
        for (const QString &id : std::as_const(positional)) {
            bool number = false;
            if (id.toULongLong(&number) == 0 || !number) {
                result.error = tr("ID는 'corvina-cli downloads'가 보여 주는 수입니다: %1").arg(id);
                return result;
            }
        }
    }
    // Options that only one command takes are refused elsewhere, not ignored.
    const bool isGet = request.command == CliRequest::Command::Get;
    const bool isShareAdd =
        request.command == CliRequest::Command::Share && request.shareAction == u"add";
    // Asks isSet() rather than the stored values, so that even "peers --to=" is refused.
    if ((parser.isSet(to) || parser.isSet(resume) || parser.isSet(noClobber)) && !isGet) {
        result.error = tr("--to, --resume, --no-clobber 는 get 명령에만 씁니다.");
        return result;
    }
    if (request.resume && request.noClobber) {
        result.error = tr("--resume 과 --no-clobber 는 함께 쓰지 않습니다.");
        return result;
    }
    // "share comment" takes its text as a positional argument, so it is refused here as well.
    if (parser.isSet(comment) && !isShareAdd) {
        result.error = tr("--comment 는 share add 명령에만 씁니다.");
        return result;
    }
    // "share password" is left out on purpose of this condition: it accepts the file and standard
    // input options below, but not this flag.
    if (parser.isSet(password) && !isGet && !isShareAdd) {
        result.error = tr("--password 는 get 과 share add 명령에만 씁니다.");
        return result;
    }
    const bool isSharePassword =
        request.command == CliRequest::Command::Share && request.shareAction == u"password";
    // Counts the kinds of source, not how often each was typed: "--password --password-stdin"
    // gives 2 and is refused below, while the same flag twice still gives 1.
    const int passwordSources =
        int(parser.isSet(password)) + int(parser.isSet(passwordFile)) + int(request.passwordStdin);
    if (passwordSources > 0 && !isGet && !isShareAdd && !isSharePassword) {
        result.error = tr("--password, --password-file, --password-stdin 은 get, share add, "
                          "share password 명령에만 씁니다.");
        return result;
    }
    if (passwordSources > 1) {
        result.error = tr("--password, --password-file, --password-stdin 중 하나만 씁니다.");
        return result;
    }
    // Catches "--password-file=", which would otherwise leave a request that looks as if the
    // option had not been given.
    if (parser.isSet(passwordFile) && request.passwordFile.isEmpty()) {
        result.error = tr("--password-file 에 비밀번호 파일을 주세요.");
        return result;
    }
    // An empty folder in the request means that --to was absent, so an explicitly empty one must
    // not get through.
    if (isGet && parser.isSet(to) && request.targetFolder.isEmpty()) {
        result.error = tr("--to 에 받을 폴더를 주세요.");
        return result;
    }
    // What is left depends on the command: for "share add /srv" just the path, for "trust forget
    // PC" both words, for "get PC a.doc" the computer and then the paths.
    request.arguments = positional;
    result.request = request;
    return result;
}

} // namespace corvina
