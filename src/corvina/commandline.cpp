#include "commandline.h"

#include "viewhelpers.h"

#include <QCommandLineParser>

namespace corvina {

namespace {

const QString SambaConfigOption = QStringLiteral("smb-conf");
const QString AddressOption = QStringLiteral("address");

} // namespace

void addCoreOptions(QCommandLineParser &parser)
{
    parser.addOption({SambaConfigOption,
                      uiText(u"작업 그룹을 읽을 Samba 설정 파일입니다 "
                             u"(기본값: /etc/samba/smb.conf)."),
                      uiText(u"파일")});
    parser.addOption({AddressOption, uiText(u"이 컴퓨터의 IP 주소를 직접 지정합니다."),
                      QStringLiteral("A.B.C.D")});
}

CoreOptions coreOptionsFrom(const QCommandLineParser &parser)
{
    CoreOptions options;
    options.sambaConfig = parser.value(SambaConfigOption);
    options.localIp = parser.value(AddressOption);
    return options;
}

} // namespace corvina
