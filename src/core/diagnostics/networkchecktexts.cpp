#include "diagnostics/networkchecktexts.h"

namespace corvina {

namespace {

CheckResult result(CheckResult::Verdict verdict, const QString &finding, const QString &advice = {})
{
    return {verdict, finding, advice};
}

constexpr auto Good = CheckResult::Verdict::Good;
constexpr auto Warning = CheckResult::Verdict::Warning;
constexpr auto Bad = CheckResult::Verdict::Bad;

} // namespace

QString NetworkCheckTexts::verdict(CheckResult::Verdict verdict)
{
    switch (verdict) {
    case CheckResult::Verdict::Good:
        return tr("정상");
    case CheckResult::Verdict::Warning:
        return tr("주의");
    case CheckResult::Verdict::Bad:
        break;
    }
    return tr("문제");
}

CheckResult NetworkCheckTexts::ownAnnouncementHeard(quint16 port)
{
    return result(Good, tr("받는 소켓이 UDP %1 포트에 열려 있고, 이 컴퓨터가 보낸 알림이 "
                           "되돌아와 들립니다.")
                            .arg(port));
}

CheckResult NetworkCheckTexts::ownAnnouncementNotHeard(quint16 port)
{
    return result(Warning,
                  tr("받는 소켓은 열려 있지만 이 컴퓨터가 보낸 알림이 되돌아오지 않습니다: "
                     "방송을 보내거나 받는 것이 막혀 있습니다."),
                  tr("방화벽이 UDP %1 포트를 막고 있는지 확인하세요.").arg(port));
}

CheckResult NetworkCheckTexts::receiveSocketClosed(quint16 port)
{
    return result(Bad, tr("UDP %1 포트에서 받을 수 없습니다: 받는 소켓이 닫혀 있습니다.").arg(port),
                  tr("같은 포트를 쓰는 다른 프로그램이 있는지 확인하고 프로그램을 다시 "
                     "시작하세요."));
}

CheckResult NetworkCheckTexts::quietOnUnknownNetwork()
{
    return result(Warning,
                  tr("처음 보는 네트워크라 이 컴퓨터를 알리지도, 공유하지도 않습니다: 다른 "
                     "컴퓨터는 이 컴퓨터를 볼 수 없습니다."),
                  tr("이 네트워크에서 공유하려면 도구 메뉴의 \"이 네트워크에서 공유\"를 "
                     "고르세요."));
}

CheckResult NetworkCheckTexts::noLanAddress(const QString &localIp)
{
    return result(Bad,
                  tr("이 컴퓨터에 LAN 주소가 없습니다: 네트워크에 연결되기 전에 시작되어 "
                     "주소가 %1입니다. 다른 컴퓨터는 이 컴퓨터를 볼 수 없습니다.")
                      .arg(localIp),
                  tr("네트워크에 연결하세요. 연결되면 프로그램이 몇 초 안에 주소를 스스로 "
                     "다시 잡습니다(--address로 정한 주소는 바뀌지 않으니, 그때는 프로그램을 "
                     "다시 시작하세요)."));
}

CheckResult NetworkCheckTexts::addressGone(const QString &localIp)
{
    return result(
        Bad,
        tr("이 컴퓨터의 주소였던 %1가 더 이상 이 컴퓨터에 없습니다: 네트워크 연결이 바뀌었습니다.")
            .arg(localIp),
        tr("네트워크 연결을 확인하세요. 프로그램이 새 주소를 몇 초 안에 스스로 "
           "잡습니다(--address로 정한 주소는 바뀌지 않습니다)."));
}

CheckResult NetworkCheckTexts::notOneComputer(const QString &address)
{
    return result(Bad, tr("컴퓨터 하나의 주소를 넣으세요: %1").arg(address));
}

CheckResult NetworkCheckTexts::refusedAddress(const QString &why)
{
    return result(Bad, why);
}

CheckResult NetworkCheckTexts::thisComputersAddress(const QString &address)
{
    return result(Bad, tr("이 컴퓨터의 주소입니다: %1").arg(address));
}

CheckResult NetworkCheckTexts::networkAddress(const QString &address)
{
    return result(Bad, tr("컴퓨터의 주소가 아니라 네트워크의 주소입니다: %1").arg(address));
}

CheckResult NetworkCheckTexts::noRoute()
{
    return result(Bad, tr("이 주소로 가는 경로가 없습니다."),
                  tr("주소가 맞는지, 이 컴퓨터의 기본 게이트웨이(라우터) 설정이 맞는지 "
                     "확인하세요."));
}

CheckResult NetworkCheckTexts::cannotSend(const QString &systemError)
{
    return result(Bad, tr("요청을 보낼 수 없습니다: %1").arg(systemError));
}

CheckResult NetworkCheckTexts::nobodyListens(quint16 port)
{
    return result(
        Bad, tr("상대 컴퓨터는 켜져 있지만 UDP %1 포트에서 받는 프로그램이 없습니다.").arg(port),
        tr("상대 컴퓨터에서 프로그램이 실행 중인지 확인하세요. 방화벽이 거절할 때도 "
           "이렇게 보입니다."));
}

CheckResult NetworkCheckTexts::firewallRefused(quint16 port)
{
    return result(Bad,
                  tr("방화벽이 요청을 거절했습니다: 상대 컴퓨터나 그 사이의 라우터가 "
                     "이 컴퓨터에서 가는 데이터를 막고 있습니다."),
                  tr("상대 컴퓨터와 라우터의 방화벽에서 UDP %1 포트를 허용하세요.").arg(port));
}

CheckResult NetworkCheckTexts::unreachable()
{
    return result(Bad,
                  tr("상대 컴퓨터에 닿지 않습니다: 꺼져 있거나 네트워크에 연결되어 있지 "
                     "않습니다."),
                  tr("상대 컴퓨터가 켜져 있는지, 주소가 맞는지 확인하세요."));
}

CheckResult NetworkCheckTexts::notDelivered(const QString &systemError)
{
    return result(Bad, tr("요청이 전달되지 않았습니다: %1").arg(systemError));
}

CheckResult NetworkCheckTexts::heardButNoAnswer(quint16 port)
{
    return result(
        Bad,
        tr("상대의 알림은 들리지만 요청에 답이 없습니다: 상대 컴퓨터가 이 "
           "컴퓨터에서 가는 데이터를 막고 있습니다."),
        tr("상대 컴퓨터의 방화벽에서 UDP %1 포트로 들어오는 데이터를 허용하세요.").arg(port));
}

CheckResult NetworkCheckTexts::noAnswer(quint16 port)
{
    return result(Bad,
                  tr("응답이 없습니다: 상대 컴퓨터가 꺼져 있거나, 프로그램이 실행 중이 "
                     "아니거나, 방화벽이 UDP %1 포트를 막고 있습니다.")
                      .arg(port),
                  tr("상대 컴퓨터가 켜져 있고 프로그램이 실행 중인지, 방화벽 설정을 "
                     "확인하세요."));
}

CheckResult NetworkCheckTexts::answered()
{
    return result(Good, tr("요청에 답이 왔습니다: 양쪽 방향으로 UDP가 통합니다."));
}

CheckResult NetworkCheckTexts::answeredButSilentHere()
{
    return result(Warning,
                  answered().finding + u' ' +
                      tr("다만 같은 네트워크인데도 최근 1분 동안 상대의 알림이 들리지 "
                         "않았습니다."),
                  tr("상대 컴퓨터의 방화벽이 방송을 막고 있는지 확인하세요."));
}

CheckResult NetworkCheckTexts::answeredButSilentBeyondRouter()
{
    return result(Warning,
                  answered().finding + u' ' +
                      tr("다만 최근 1분 동안 상대의 알림이 들리지 않았습니다: 방송이 라우터를 "
                         "넘지 못합니다."),
                  tr("'추가 주소'에 상대의 주소나 네트워크를 넣고, 상대 컴퓨터에도 이 "
                     "컴퓨터의 주소를 넣으세요."));
}

QString NetworkCheckTexts::onOwnNetwork(const QString &network, const QString &interfaceName)
{
    return tr("이 컴퓨터와 같은 네트워크(%1, %2)에 있는 주소입니다.").arg(network, interfaceName);
}

QString NetworkCheckTexts::beyondRouter()
{
    return tr("다른 네트워크의 주소입니다: 라우터를 거쳐 갑니다.");
}

CheckResult NetworkCheckTexts::portsFree(const QString &range)
{
    return result(Good, tr("파일서버가 쓰는 TCP 포트 %1를 모두 열 수 있습니다.").arg(range));
}

CheckResult NetworkCheckTexts::portsBusy(const QString &range, const QStringList &busy)
{
    return result(Warning,
                  tr("파일서버가 쓰는 TCP 포트 %1 가운데 이미 쓰이고 있는 포트가 있습니다: %2")
                      .arg(range, busy.join(u", ")),
                  tr("파일을 보내는 중이면 프로그램 자신이 쓰는 포트입니다. 아니면 그 포트를 "
                     "쓰는 다른 프로그램을 끄세요: 그 포트로 받는 상대에게 파일을 보낼 수 "
                     "없습니다."));
}

CheckResult NetworkCheckTexts::bufferSocketClosed()
{
    return result(Bad, tr("받는 소켓이 닫혀 있습니다."));
}

CheckResult NetworkCheckTexts::bufferEnough(const QString &size)
{
    return result(Good, tr("받기 버퍼가 %1입니다: 많은 컴퓨터가 한꺼번에 응답해도 잃지 "
                           "않습니다.")
                            .arg(size));
}

CheckResult NetworkCheckTexts::bufferTooSmall(const QString &size, int neededKib, int request)
{
    return result(Warning,
                  tr("받기 버퍼가 %1뿐입니다(필요한 크기 %2 KiB): 많은 컴퓨터가 한꺼번에 "
                     "응답하면 일부 응답을 잃습니다.")
                      .arg(size, QString::number(neededKib)),
                  tr("시스템의 한도를 올리고 프로그램을 다시 시작하세요: sudo sysctl -w "
                     "net.core.rmem_max=%1")
                      .arg(request));
}

QString NetworkCheckTexts::ownAddressCheck()
{
    return tr("이 컴퓨터의 주소");
}

QString NetworkCheckTexts::furtherAddressCheck()
{
    return tr("추가 주소");
}

QString NetworkCheckTexts::receivingCheck()
{
    return tr("이 컴퓨터의 받기");
}

QString NetworkCheckTexts::fileServerPortsCheck()
{
    return tr("파일서버 포트");
}

QString NetworkCheckTexts::receiveBufferCheck()
{
    return tr("받기 버퍼");
}

QString NetworkCheckTexts::heardComputerCheck()
{
    return tr("들린 컴퓨터");
}

QString NetworkCheckTexts::computerCheck(const QString &address)
{
    return tr("컴퓨터 %1").arg(address);
}

} // namespace corvina
