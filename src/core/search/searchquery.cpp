#include "search/searchquery.h"

#include "messaging/cp949codec.h"
#include "search/searchtexts.h"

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
        return {true, SearchTexts::everything()};
    if (cp949::byteLength(realTerm) == 1)
        return {true, SearchTexts::tooShort(realTerm)};
    return {};
}

} // namespace corvina
