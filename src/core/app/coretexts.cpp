#include "app/coretexts.h"

namespace corvina {

QString CoreTexts::noAddress()
{
    return tr("컴퓨터에 할당된 IP가 없습니다.");
}

QString CoreTexts::socketsFailed()
{
    return tr("통신 환경을 설정할 수 없습니다");
}

QString CoreTexts::cannotReceive()
{
    return tr("통신오류: 통신 메시지를 받을 수 없습니다.");
}

QString CoreTexts::unreadableSettings(const QString &iniPath)
{
    return tr("공유 설정 파일을 읽을 수 없어, 이번 실행에서 바꾼 공유는 저장되지 않습니다: %1")
        .arg(iniPath);
}

QString CoreTexts::cannotSaveSettings(const QString &iniPath)
{
    return tr("공유 설정을 저장할 수 없습니다: %1").arg(iniPath);
}

QString CoreTexts::noLanAddress()
{
    return tr("이 컴퓨터에 LAN 주소가 없습니다. 네트워크에 연결되면 다시 알립니다.");
}

QString CoreTexts::addressChanged(const QString &address)
{
    return tr("이 컴퓨터의 주소가 바뀌었습니다: %1").arg(address);
}

QString CoreTexts::sambaUnreadable(const QString &file)
{
    return tr("Samba 설정 파일을 읽을 수 없어 공유를 가져오지 못했습니다: %1").arg(file);
}

QString CoreTexts::foldersImported(int count)
{
    return tr("총 %n 개의 폴더를 추가하였습니다.", nullptr, count);
}

QString CoreTexts::sharesHere(const QString &network)
{
    return tr("이 네트워크에서 공유합니다: %1").arg(network);
}

QString CoreTexts::quietHere(const QString &network)
{
    return tr("처음 보는 네트워크라 이 컴퓨터를 알리지도, 공유하지도 않습니다: %1").arg(network);
}

QString CoreTexts::downloadListSetAside(const QString &aside)
{
    return tr("다운로드 목록 파일을 읽을 수 없어 빈 목록으로 시작합니다. 읽지 못한 파일은 "
              "그대로 두었습니다: %1")
        .arg(aside);
}

QString CoreTexts::downloadListPartly(int refused, const QString &copy)
{
    return tr("다운로드 목록의 항목 %n개를 읽을 수 없어 빼고 시작합니다. 원래 파일의 사본: %1",
              nullptr, refused)
        .arg(copy);
}

QString CoreTexts::downloadListStuck(const QString &path)
{
    return tr("다운로드 목록 파일을 읽을 수 없어 빈 목록으로 시작합니다. 그 파일을 옮길 수도 "
              "없어 이번 실행의 다운로드 목록은 저장되지 않습니다: %1")
        .arg(path);
}

QString CoreTexts::downloadListUnsaved(const QString &path)
{
    return tr("다운로드 목록을 저장할 수 없습니다: %1").arg(path);
}

QString CoreTexts::identityReplaced(const QString &keyFile, const QString &code)
{
    return tr("이 컴퓨터의 신원 파일을 읽을 수 없어 새 신원을 만들었습니다(예전 파일은 "
              "'.broken'을 붙여 두었습니다: %1). 이 컴퓨터를 알던 컴퓨터에는 신원이 바뀐 것으로 "
              "보입니다. 새 확인 코드: %2")
        .arg(keyFile, code);
}

QString CoreTexts::identityFailed(const QString &where)
{
    return tr("이 컴퓨터의 신원을 만들 수 없습니다: %1").arg(where);
}

QString CoreTexts::identityChanged(const QString &computer, const QString &address,
                                   const QString &pinnedCode, const QString &provenCode)
{
    return tr("%1(%2)의 신원이 바뀌었습니다: 예전 확인 코드 %3, 지금 %4. 다른 컴퓨터가 이 "
              "컴퓨터인 척하는 것일 수 있어 Corvina 채널을 쓰지 않습니다. 그 컴퓨터에서 코드를 "
              "확인했으면 'corvina-cli trust forget %1' 또는 컴퓨터 목록의 메뉴로 새 신원을 "
              "받아들이세요.")
        .arg(computer, address, pinnedCode, provenCode);
}

} // namespace corvina
