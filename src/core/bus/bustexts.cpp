/*
 * Each function builds one message from the values of the case it tells, with no state and no
 * order between calls. The Korean literal is also the key by which tr() finds a translation, so
 * rewording one here drops its translations until they are updated too. The places %1 and %2 are
 * filled after that lookup, so a translation may put them in another order.
 */
#include "bus/bustexts.h"

#include <QStringList>

namespace corvina {

QString BusTexts::morePagesThanOne()
{
    // The text names the slot RecordPage, so renaming that slot means changing it here and in the
    // translations.
    return tr("기록이 한 번에 보내기에는 너무 많습니다: RecordPage로 나누어 읽으세요");
}

QString BusTexts::unknownRequest(quint64 id)
{
    return tr("알 수 없는 요청입니다: %1").arg(id);
}

QString BusTexts::unknownComputer(const QString &computer)
{
    return tr("알 수 없는 컴퓨터입니다: %1").arg(computer);
}

QString BusTexts::ambiguousName(const QString &computer, const QStringList &addresses)
{
    // The addresses fill %1 and the computer %2: the order of the text, not of the parameters.
    return tr("이 이름의 컴퓨터가 여럿입니다(%1). 주소로 지정하세요: %2")
        .arg(addresses.join(u", "), computer);
}

QString BusTexts::refusedQuery()
{
    return tr("검색할 수 없는 검색어입니다.");
}

QString BusTexts::notAnAddress(const QString &text)
{
    return tr("IPv4 주소가 아닙니다: %1").arg(text);
}

QString BusTexts::notAbsolute(const QString &path)
{
    return tr("절대 경로를 주세요: %1").arg(path);
}

QString BusTexts::noSuchFolder(const QString &)
{
    return tr("받을 폴더를 정확히 지정하세요");
}

QString BusTexts::unknownOption(const QString &name)
{
    return tr("알 수 없는 선택 사항입니다: %1").arg(name);
}

QString BusTexts::noChannel()
{
    return tr("이 컴퓨터는 Corvina 채널을 쓰지 않습니다(신원이나 채널의 포트가 없습니다).");
}

QString BusTexts::optionOfType(const QString &name, char16_t type)
{
    // Only 'b' gets the boolean wording; any other type code is told as a string, so an option of
    // a third type needs its own text.
    return type == u'b' ? tr("선택 사항 %1 은(는) 참/거짓(D-Bus 형 b)으로 줍니다.").arg(name)
                        : tr("선택 사항 %1 은(는) 문자열(D-Bus 형 s)로 줍니다.").arg(name);
}

QString BusTexts::notListedFile(const QString &path)
{
    return tr("목록에 없는 파일입니다: %1").arg(path);
}

QString BusTexts::severalFiles(const QString &name, const QStringList &paths)
{
    // The paths are appended after arg() has run, so a percent sign in one stays as it is. Two
    // paths give three lines, the first holding the name.
    QString text = tr("이 이름은 여럿입니다. 경로로 지정하세요: %1").arg(name);
    for (const QString &path : paths)
        text += QStringLiteral("\n  ") + path;
    return text;
}

QString BusTexts::notListedFolder(const QString &folder)
{
    return tr("목록에 없는 폴더입니다: %1").arg(folder);
}

QString BusTexts::passwordNeeded(const QString &path)
{
    return tr("비밀번호가 필요한 파일입니다: %1").arg(path);
}

QString BusTexts::passwordNeededInFolder(const QString &folder)
{
    return tr("비밀번호가 필요한 파일이 있습니다: %1").arg(folder);
}

QString BusTexts::wrongPassword()
{
    return tr("비밀번호가 일치하지 않습니다.");
}

QString BusTexts::alreadyListed(const QString &owner, const QString &name)
{
    // One arg() call fills both places in a single pass. With chained calls, an owner called "%1"
    // would itself be replaced by the file name.
    return tr("이미 '%1'님의 \"%2\"파일은\n다운로드 목록에 있습니다.").arg(owner, name);
}

QString BusTexts::sameTarget(const QString &target)
{
    return tr("다운로드 목록의 다른 파일이 이미 같은 곳에 저장됩니다:\n%1").arg(target);
}

QString BusTexts::exists(const QString &target)
{
    return tr("이미 있는 파일이라 받지 않습니다: %1").arg(target);
}

QString BusTexts::unsafeName(const QString &path)
{
    return tr("이 컴퓨터의 파일 이름이 될 수 없어 받지 않습니다: %1").arg(path);
}

QString BusTexts::unknownEntries(const QString &ids)
{
    return tr("다운로드 목록에 없는 항목입니다: %1").arg(ids);
}

QString BusTexts::noSuchPath(const QString &path)
{
    return tr("그런 파일이나 폴더가 없습니다: %1").arg(path);
}

QString BusTexts::alreadyShared(const QString &path)
{
    return tr("이미 공유하고 있습니다: %1").arg(path);
}

QString BusTexts::unstorableName(const QString &path)
{
    return tr("';' 이나 제어 문자가 든 이름은 공유할 수 없습니다: %1").arg(path);
}

QString BusTexts::notShared(const QString &path)
{
    return tr("공유하고 있지 않습니다: %1").arg(path);
}

QString BusTexts::networkNotSaved()
{
    return tr("설정 파일에 저장할 수 없어 이번 실행에서만 이 네트워크에서 공유합니다.");
}

QString BusTexts::choiceNotSaved()
{
    return tr("설정 파일에 저장할 수 없어 이번 실행에서만 적용합니다.");
}

} // namespace corvina
