#include "platform/furtheraddresstexts.h"

#include "platform/furtheraddresses.h"

#include <QStringList>

namespace corvina {

QString FurtherAddressTexts::unusedReason(FurtherAddressProblem problem)
{
    switch (problem) {
    case FurtherAddressProblem::None:
        break;
    case FurtherAddressProblem::BadFormat:
        return tr("주소 형식이 올바르지 않습니다 (예: 10.2.0.15 또는 10.2.0.0/16)");
    case FurtherAddressProblem::TooWide:
        return tr("/16보다 넓은 네트워크에는 방송을 보낼 수 없습니다. /16 이하로 나누어 넣으세요");
    case FurtherAddressProblem::NoBroadcast:
        return tr("/31 네트워크에는 방송 주소가 없습니다");
    case FurtherAddressProblem::Unsendable:
        return tr("보낼 수 없는 주소입니다 (0, 루프백, 멀티캐스트, 예약 주소)");
    case FurtherAddressProblem::AlreadyListed:
        return tr("이미 목록에 있습니다");
    case FurtherAddressProblem::TooMany:
        return tr("추가 주소는 %1개까지 넣을 수 있습니다.").arg(FurtherAddressLimit);
    case FurtherAddressProblem::ThisComputer:
        return tr("이 컴퓨터의 주소입니다");
    case FurtherAddressProblem::InsideOwnNetwork:
        return tr("이 컴퓨터의 네트워크 안이라 방송이 이미 닿습니다");
    }
    return {};
}

QString FurtherAddressTexts::problem(FurtherAddressProblem problem, const QString &entry)
{
    if (problem == FurtherAddressProblem::TooMany)
        return unusedReason(problem);
    return unusedReason(problem) + u": " + entry;
}

QString FurtherAddressTexts::unreadableSettings(const QString &iniPath)
{
    return tr("설정 파일을 읽을 수 없어 추가 주소를 쓰지 않습니다: %1").arg(iniPath);
}

QString FurtherAddressTexts::skippedEntries(const QStringList &refused)
{
    return tr("설정 파일의 추가 주소 가운데 쓸 수 없는 것을 건너뜁니다: %1")
        .arg(refused.join(u" / "));
}

QString FurtherAddressTexts::cannotSave(const QString &iniPath)
{
    return tr("추가 주소를 설정 파일에 저장할 수 없습니다. 이번 실행에만 쓰입니다: %1")
        .arg(iniPath);
}

} // namespace corvina
