#include "search/searchtexts.h"

namespace corvina {

QString SearchTexts::everything()
{
    return tr("모든 파일(*.*)은 검색할 수 없습니다");
}

QString SearchTexts::tooShort(const QString &realTerm)
{
    return tr("실제 검색어(%1)가 너무 짧습니다. 2문자 이상을 사용하세요").arg(realTerm);
}

} // namespace corvina
