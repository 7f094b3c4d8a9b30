// A search query from another computer against a file name: the patterns,
// the matching on whole code page 949 characters, the asker's checks and
// the field helpers. The first NUL separates the query from the name.
#include "fuzzsupport.h"
#include "messaging/cp949codec.h"
#include "messaging/textfields.h"
#include "search/searchpatterns.h"
#include "search/searchquery.h"

using namespace corvina;

extern "C" int LLVMFuzzerTestOneInput(const unsigned char *data, size_t size)
{
    const QByteArray bytes = fuzzBytes(data, size);
    const qsizetype split = bytes.indexOf('\0');
    const QString query = cp949::decode(split < 0 ? bytes : bytes.left(split));
    const QByteArray nameBytes = split < 0 ? QByteArray() : bytes.mid(split + 1);
    const QString name = cp949::decode(nameBytes);

    const SearchPatternList patterns = buildSearchPatterns(query);
    matchAnyPattern(name, patterns);
    for (const SearchPattern &pattern : patterns) {
        matchPattern(nameBytes, pattern);
        FUZZ_CHECK(!pattern.isEmpty());
    }
    checkSearchQuery(query);
    for (int n = -1; n < 6; ++n)
        textField(query, u';', n);
    replaceAll(query, QStringLiteral(";"), QStringLiteral(" "));
    return 0;
}
