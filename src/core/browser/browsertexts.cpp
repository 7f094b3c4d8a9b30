#include "browser/browsertexts.h"

namespace corvina {

QString BrowserTexts::marking(const QString &target, qsizetype count)
{
    return tr("대상: %1,  파일수: %2 개").arg(target, QString::number(count));
}

QString BrowserTexts::column(int column)
{
    static const char *const captions[] = {QT_TRANSLATE_NOOP("BrowserTexts", "파일명"),
                                           QT_TRANSLATE_NOOP("BrowserTexts", "크기"),
                                           QT_TRANSLATE_NOOP("BrowserTexts", "설명"),
                                           QT_TRANSLATE_NOOP("BrowserTexts", "디렉토리"),
                                           QT_TRANSLATE_NOOP("BrowserTexts", "소유자"),
                                           QT_TRANSLATE_NOOP("BrowserTexts", "소유자 IP"),
                                           QT_TRANSLATE_NOOP("BrowserTexts", "비밀번호")};
    if (column < 0 || column >= int(std::size(captions)))
        return {};
    return tr(captions[column]);
}

} // namespace corvina
