#include "registry/registrytexts.h"

namespace corvina {

QString RegistryTexts::full(int limit)
{
    return tr("공유는 최대 %1개까지 등록할 수 있습니다. 먼저 다른 공유를 해제한 뒤 추가하세요.")
        .arg(limit);
}

QString RegistryTexts::status(qsizetype files, qsizetype items, int limit)
{
    return tr("공유 설정 (현재:%1 files %2 items, 최대:%3 items)")
        .arg(QString::number(files), QString::number(items), QString::number(limit));
}

QString RegistryTexts::column(int column)
{
    static const char *const captions[] = {
        QT_TRANSLATE_NOOP("RegistryTexts", "파일명"), QT_TRANSLATE_NOOP("RegistryTexts", "크기"),
        QT_TRANSLATE_NOOP("RegistryTexts", "설명"), QT_TRANSLATE_NOOP("RegistryTexts", "디렉토리"),
        QT_TRANSLATE_NOOP("RegistryTexts", "비밀번호")};
    if (column < 0 || column >= int(std::size(captions)))
        return {};
    return tr(captions[column]);
}

} // namespace corvina
