#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

namespace corvina {

// Search patterns are code page 949 bytes in lower case: literal runs, '*'
// (any run, the empty one included) and '?' (exactly one character, of one
// or two bytes).
using SearchPattern = QByteArray;
using SearchPatternList = QList<SearchPattern>;

// The patterns of a query: terms separated by ',' or ';', trimmed, empty
// ones dropped. A term with a wildcard or '.' is anchored at the start of
// the text ("report.doc*"); any other may stand anywhere ("*abc*"). An
// empty query gives "*".
SearchPatternList buildSearchPatterns(const QString &query);

// Left to right without backtracking: a literal after '*' binds to its
// first occurrence. Steps over whole characters: a literal never matches
// from the trail byte of a double-byte character. The text must be lower
// case already.
bool matchPattern(QByteArrayView text, QByteArrayView pattern);

// Lower-cases the text and tries the patterns in order.
bool matchAnyPattern(const QString &text, const SearchPatternList &patterns);

// The same on text in code page 949 already: lowerCp949 gives the bytes of
// the lower-cased text (only A to Z change, never a trail byte), reusing
// lowered's buffer; matchAnyPatternLowered tries the patterns on them.
void lowerCp949(QByteArrayView text, QByteArray &lowered);
bool matchAnyPatternLowered(QByteArrayView lowered, const SearchPatternList &patterns);

} // namespace corvina
