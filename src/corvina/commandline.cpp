#include "commandline.h"

#include "viewhelpers.h"

#include <QCommandLineParser>

namespace corvina {

namespace {

const QString SambaConfigOption = QStringLiteral("smb-conf");
const QString AddressOption = QStringLiteral("address");
const QString HeadlessOption = QStringLiteral("headless");
const QString MinimizedOption = QStringLiteral("minimized");

} // namespace

void addCoreOptions(QCommandLineParser &parser)
{
    parser.addOption({SambaConfigOption,
                      uiText(u"작업 그룹을 읽을 Samba 설정 파일입니다 "
                             u"(기본값: /etc/samba/smb.conf)."),
                      uiText(u"파일")});
    parser.addOption({AddressOption, uiText(u"이 컴퓨터의 IP 주소를 직접 지정합니다."),
                      QStringLiteral("A.B.C.D")});
    parser.addOption({HeadlessOption, uiText(u"창 없이 실행합니다(화면이 필요 없습니다). "
                                             u"corvina-cli로 다룹니다.")});
    parser.addOption({MinimizedOption, uiText(u"창을 띄우지 않고 트레이에서(트레이가 없으면 "
                                              u"최소화해서) 시작합니다.")});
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
    return options;
}

} // namespace corvina
