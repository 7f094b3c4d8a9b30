/*
 * Turns a command line into either a request, a help or version flag, or an error text in Korean,
 * without printing or exiting itself. A static table gives each command its allowed number of
 * arguments and its usage line. The parser splits options from positional words, looks the first
 * word up in that table, and then applies the finer rules for sharing, networks and options.
 * Checks run in a fixed order and the first failure returns, so the request is put into the result
 * only after the last of them.
 */
#include "cliparser.h"

#include <QCommandLineParser>
#include <QHash>

namespace corvina {

namespace {

// Reads up to the terminating NUL, so it suits the u"" literals used here but not an unterminated
// buffer.
QString text(const char16_t *t)
{
    return QString::fromUtf16(t);
}

struct CommandShape
{
    CliRequest::Command command;
    int minimum; // positional arguments after the command
    int maximum; // -1: any number
    // Points at a string literal, which lives as long as the program, so copying a shape copies
    // only the pointer.
    const char16_t *usage;
};

const QHash<QString, CommandShape> &commands()
{
    // Built on the first call and constant afterwards, so an iterator into it stays valid after
    // this function returns; parseCli relies on that.
    static const QHash<QString, CommandShape> table = {
        {QStringLiteral("peers"), {CliRequest::Command::Peers, 0, 0, u"peers"}},
        {QStringLiteral("ls"), {CliRequest::Command::List, 1, 2, u"ls 컴퓨터 [폴더]"}},
        {QStringLiteral("search"), {CliRequest::Command::Search, 1, 1, u"search 검색어"}},
        {QStringLiteral("get"),
         {CliRequest::Command::Get, 2, -1, u"get 컴퓨터 경로... [--to 폴더]"}},
        {QStringLiteral("downloads"), {CliRequest::Command::Downloads, 0, 0, u"downloads"}},
        {QStringLiteral("start"), {CliRequest::Command::Start, 0, 0, u"start"}},
        {QStringLiteral("stop"), {CliRequest::Command::Stop, 0, 0, u"stop"}},
        {QStringLiteral("share"),
         {CliRequest::Command::Share, 1, 2, u"share list | share add 경로 | share remove 경로"}},
        {QStringLiteral("check"), {CliRequest::Command::Check, 0, 1, u"check [주소]"}},
        {QStringLiteral("network"),
         {CliRequest::Command::Network, 0, 2, u"network [allow | everywhere on|off]"}},
    };
    return table;
}

} // namespace

// Written by hand, apart from the command table: a changed command needs its usage line there and
// its entry here edited together.
QString cliHelpText()
{
    return text(u"사용법: corvina-cli [--json | --plain [--no-header]] 명령 [인자...]\n"
                u"실행 중인 corvina(창 또는 'corvina --headless')에 세션 버스로 명령합니다.\n"
                u"\n"
                u"명령:\n"
                u"  peers                          알림이 들린 컴퓨터들\n"
                u"  ls 컴퓨터 [폴더]               한 컴퓨터의 공개 파일 목록\n"
                u"  search 검색어                  모든 컴퓨터의 공개 파일 검색\n"
                u"  get 컴퓨터 경로... [--to 폴더] 파일(경로가 '\\'로 끝나면 폴더)을 받습니다\n"
                u"                                 --password 비밀번호를 먼저 묻습니다\n"
                u"                                 --resume 있는 파일은 이어받습니다\n"
                u"  downloads                      다운로드 목록\n"
                u"  start / stop                   다운로드 시작 / 중지\n"
                u"  share list                     공유 목록\n"
                u"  share add 경로 [--comment 설명] [--password]\n"
                u"  share remove 경로\n"
                u"  check [주소]                   네트워크 점검, 또는 한 컴퓨터에 닿는지\n"
                u"  network                        지금 네트워크와 여기서 공유하는지\n"
                u"  network allow                  지금 네트워크에서 공유합니다(기억합니다)\n"
                u"  network everywhere on|off      모든 네트워크에서 공유할지 정합니다\n"
                u"\n"
                u"옵션:\n"
                u"  --json       표 대신 JSON으로 출력합니다\n"
                u"  --plain      표를 탭으로 나누고 줄을 맞추지 않습니다(스크립트용)\n"
                u"  --no-header  표의 머리줄을 빼고 출력합니다\n"
                u"  -h, --help   이 도움말\n"
                u"  -v, --version 버전\n"
                u"\n"
                u"끝남 코드: 0 성공, 1 실패(받지 못한 파일, 거절), 2 잘못된 명령,\n"
                u"3 실행 중인 corvina 없음.\n");
}

CliParse parseCli(const QStringList &arguments)
{
    CliParse result;
    QCommandLineParser parser;
    // Lets options stand after the command and its arguments, as in "get PC path --to folder".
    parser.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsOptions);
    const QCommandLineOption json(QStringLiteral("json"));
    const QCommandLineOption plain(QStringLiteral("plain"));
    const QCommandLineOption noHeader(QStringLiteral("no-header"));
    // The value name makes this option take a value; a trailing --to with nothing after it makes
    // parse() fail.
    const QCommandLineOption to(QStringLiteral("to"), QString(), QStringLiteral("folder"));
    const QCommandLineOption comment(QStringLiteral("comment"), QString(), QStringLiteral("text"));
    // A plain flag: a word after it counts as positional. "share add /a --password x" leaves three
    // arguments where share allows two, and is refused.
    const QCommandLineOption password(QStringLiteral("password"));
    const QCommandLineOption resume(QStringLiteral("resume"));
    const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")});
    const QCommandLineOption version(QStringList{QStringLiteral("v"), QStringLiteral("version")});
    parser.addOptions({json, plain, noHeader, to, comment, password, resume, help, version});
    // parse() skips the first element as the program name, hence the prepended one. Unlike
    // process(), it reports a bad option by returning false instead of ending the program.
    if (!parser.parse(QStringList{QStringLiteral("corvina-cli")} + arguments)) {
        result.error = text(u"알 수 없는 옵션입니다: ") + parser.errorText();
        return result;
    }
    // Tested before any command is looked at, so --help works alone or beside an incomplete
    // command. An unknown option has already failed above, even with --help present.
    if (parser.isSet(help)) {
        result.help = true;
        return result;
    }
    if (parser.isSet(version)) {
        result.version = true;
        return result;
    }
    QStringList positional = parser.positionalArguments();
    if (positional.isEmpty()) {
        result.error = text(u"명령을 주세요. 'corvina-cli --help'로 명령들을 봅니다.");
        return result;
    }
    const QString name = positional.takeFirst();
    // The lookup is case-sensitive: "LS" is not "ls".
    const auto shape = commands().constFind(name);
    if (shape == commands().constEnd()) {
        result.error = text(u"알 수 없는 명령입니다: ") + name;
        return result;
    }
    // The command itself is already taken off. "get PC" leaves one argument, below the minimum of
    // 2, while its maximum of -1 switches the upper test off.
    if (positional.size() < shape->minimum ||
        (shape->maximum >= 0 && positional.size() > shape->maximum)) {
        result.error = text(u"사용법: corvina-cli ") + QString::fromUtf16(shape->usage);
        return result;
    }
    CliRequest request;
    request.command = shape->command;
    request.json = parser.isSet(json);
    request.plain = parser.isSet(plain);
    request.noHeader = parser.isSet(noHeader);
    // --no-header is accepted without --plain; only the mix with --json is refused.
    if (request.json && (request.plain || request.noHeader)) {
        result.error = text(u"--json 은 --plain, --no-header 와 함께 쓰지 않습니다.");
        return result;
    }
    request.askPassword = parser.isSet(password);
    request.resume = parser.isSet(resume);
    // Empty when the option is absent, and the last value when it is repeated.
    request.targetFolder = parser.value(to);
    request.comment = parser.value(comment);
    if (request.command == CliRequest::Command::Share) {
        // The table's minimum of 1 for share guarantees a word to take. Removing it leaves only
        // the path, if there is one, in the arguments.
        request.shareAction = positional.takeFirst();
        const bool list = request.shareAction == u"list";
        const bool withPath = request.shareAction == u"add" || request.shareAction == u"remove";
        // The table's range of 1 to 2 cannot tell the actions apart: "share add" and "share list
        // /a" both pass it and are refused here.
        if ((!list && !withPath) || (list && !positional.isEmpty()) ||
            (withPath && positional.size() != 1)) {
            result.error = text(u"사용법: corvina-cli ") + QString::fromUtf16(shape->usage);
            return result;
        }
    }
    if (shape->command == CliRequest::Command::Network) {
        // Unlike the share action, the words of this command stay in the arguments. "network
        // everywhere" fits the table's 0 to 2 but matches none of the three forms.
        const bool show = positional.isEmpty();
        const bool allow = positional == QStringList{QStringLiteral("allow")};
        const bool everywhere = positional.size() == 2 && positional[0] == u"everywhere" &&
                                (positional[1] == u"on" || positional[1] == u"off");
        if (!show && !allow && !everywhere) {
            result.error = text(u"사용법: corvina-cli ") + QString::fromUtf16(shape->usage);
            return result;
        }
    }
    // Options that only one command takes are refused elsewhere, not ignored.
    const bool isGet = request.command == CliRequest::Command::Get;
    // shareAction is set only for share, so both conditions hold for "share add" alone; "share
    // remove /a --comment x" is refused below.
    const bool isShareAdd =
        request.command == CliRequest::Command::Share && request.shareAction == u"add";
    if ((parser.isSet(to) || parser.isSet(resume)) && !isGet) {
        result.error = text(u"--to 와 --resume 은 get 명령에만 씁니다.");
        return result;
    }
    if (parser.isSet(comment) && !isShareAdd) {
        result.error = text(u"--comment 는 share add 명령에만 씁니다.");
        return result;
    }
    if (parser.isSet(password) && !isGet && !isShareAdd) {
        result.error = text(u"--password 는 get 과 share add 명령에만 씁니다.");
        return result;
    }
    // isSet tells an explicit empty folder from a missing --to, since both give an empty
    // targetFolder. Without --to the request goes through with the folder left empty.
    if (isGet && parser.isSet(to) && request.targetFolder.isEmpty()) {
        result.error = text(u"--to 에 받을 폴더를 주세요.");
        return result;
    }
    // For get, this holds the computer first and then the paths; for share, the action is no
    // longer in it.
    request.arguments = positional;
    result.request = request;
    return result;
}

} // namespace corvina
