#include "search/searchquery.h"

#include "messaging/cp949codec.h"

namespace corvina {

SearchQueryCheck checkSearchQuery(const QString &typed)
{
    if (typed.isEmpty())
        return {true, {}};
    // The rules judge the query as it will travel: a character code page
    // 949 cannot hold goes as '?', which is a wildcard for the answerers.
    const QString query = cp949::decode(cp949::encode(typed));
    QString realTerm;
    for (QChar c : query) {
        if (c != u'?' && c != u'.' && c != u'*')
            realTerm += c;
    }
    // Lengths are those of the code page 949 text: one Hangul syllable is two.
    if (realTerm.isEmpty())
        return {true, QString::fromUtf16(u"모든 파일(*.*)은 검색할 수 없습니다")};
    if (cp949::byteLength(realTerm) == 1)
        return {true, QString::fromUtf16(u"실제 검색어(") + realTerm +
                          QString::fromUtf16(u")가 너무 짧습니다. 2문자 이상을 사용하세요")};
    return {};
}

} // namespace corvina
