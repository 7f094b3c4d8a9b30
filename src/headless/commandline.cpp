#include "commandline.h"

#include "platform/apppaths.h"

#include "programidentity.h"
#include "uilanguage.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>

namespace corvina {

namespace {

// The words of this file for the user, through the translation.
struct Texts
{
    Q_DECLARE_TR_FUNCTIONS(CommandLine)
};

const QString SambaConfigOption = QStringLiteral("smb-conf");
const QString AddressOption = QStringLiteral("address");
const QString HeadlessOption = QStringLiteral("headless");
const QString MinimizedOption = QStringLiteral("minimized");

} // namespace

void addCoreOptions(QCommandLineParser &parser)
{
    parser.addOption({SambaConfigOption,
                      Texts::tr("작업 그룹을 읽을 Samba 설정 파일입니다 "
                                "(기본값: /etc/samba/smb.conf)."),
                      Texts::tr("파일")});
    parser.addOption({AddressOption, Texts::tr("이 컴퓨터의 IP 주소를 직접 지정합니다."),
                      QStringLiteral("A.B.C.D")});
    parser.addOption({HeadlessOption, Texts::tr("창 없이 실행합니다(화면이 필요 없습니다). "
                                                "corvina-cli로 다룹니다.")});
    parser.addOption({MinimizedOption, Texts::tr("창을 띄우지 않고 트레이에서(트레이가 없으면 "
                                                 "최소화해서) 시작합니다.")});
}

void setUpProgramParser(QCommandLineParser &parser)
{
    parser.setApplicationDescription(
        Texts::tr("같은 LAN의 컴퓨터들과 파일을 공유하고, 검색하고, 받고, 1:1 채팅을 합니다."));
    parser.addHelpOption();
    parser.addVersionOption();
    addCoreOptions(parser);
}

bool asksOnlyForText(int argc, char *argv[])
{
    for (int i = 1; i < argc; ++i) {
        const QByteArrayView argument(argv[i]);
        if (argument == "--")
            break;
        if (argument == "-h" || argument == "--help" || argument == "-?" ||
            argument == "--help-all" || argument == "-v" || argument == "--version")
            return true;
    }
    return false;
}

int printHelpOrVersion(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    installUiLanguage(app);
    // The name once, beside the version ("Corvina 1.0").
    QCoreApplication::setApplicationName(QStringLiteral("Corvina"));
    QCoreApplication::setApplicationVersion(QLatin1StringView(ProgramVersion));
    QCommandLineParser parser;
    setUpProgramParser(parser);
    parser.process(app); // prints and exits for the help and the version
    return 0;
}

bool startsMinimized(const QCommandLineParser &parser)
{
    return parser.isSet(MinimizedOption);
}

bool asksForHeadless(int argc, char *argv[])
{
    for (int i = 1; i < argc; ++i) {
        const QByteArrayView argument(argv[i]);
        if (argument == "--headless" || argument == "-headless")
            return true;
        if (argument == "--")
            break;
    }
    return false;
}

CoreOptions coreOptionsFrom(const QCommandLineParser &parser)
{
    CoreOptions options;
    options.sambaConfig = parser.value(SambaConfigOption);
    options.localIp = parser.value(AddressOption);
    // The environment reaches the core through its options.
    options.stateHome = stateHomeFor(qEnvironmentVariable("XDG_STATE_HOME"), QDir::homePath());
    return options;
}

} // namespace corvina
