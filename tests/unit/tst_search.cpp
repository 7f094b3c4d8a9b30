#include "messaging/cp949codec.h"
#include "search/searchpatterns.h"
#include "search/searchquery.h"
#include "search/searchresponder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace corvina;
using namespace Qt::StringLiterals;

namespace {

QStringList names(const QStringList &datagrams)
{
    QStringList out;
    for (const QString &d : datagrams) {
        const QStringList fields = d.split(u';');
        for (qsizetype i = 0; i + 6 < fields.size(); i += 7)
            out << fields[i];
    }
    out.sort();
    return out;
}

} // namespace

class tst_Search : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void buildPatterns_data();
    void buildPatterns();
    void matchPattern_data();
    void matchPattern();
    void wildcardsStepOverWholeKoreanCharacters_data();
    void wildcardsStepOverWholeKoreanCharacters();
    void matchAny_data();
    void matchAny();
    void askingSide_data();
    void askingSide();
    void responder_data();
    void responder();
    void bigAnswerSpreadsOverDatagrams();

private:
    QTemporaryDir m_dir;
    ShareSnapshot m_snapshot;
};

void tst_Search::buildPatterns_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<QStringList>("patterns");
    QTest::newRow("plain term") << "abc" << QStringList{u"*abc*"_s};
    QTest::newRow("ends in star") << "abc*" << QStringList{u"abc*"_s};
    QTest::newRow("extension") << "*.mp3" << QStringList{u"*.mp3*"_s};
    QTest::newRow("dot anchors") << "Report.doc" << QStringList{u"report.doc*"_s};
    QTest::newRow("question mark") << "a?c" << QStringList{u"a?c*"_s};
    QTest::newRow("blanks and case") << " Foo , BAR " << QStringList{u"*foo*"_s, u"*bar*"_s};
    QTest::newRow("empty term dropped") << "x,,y" << QStringList{u"*x*"_s, u"*y*"_s};
    QTest::newRow("empty query") << "" << QStringList{u"*"_s};
    QTest::newRow("only blanks") << "  " << QStringList{};
    QTest::newRow("control characters trimmed") << "\tabc\x01" << QStringList{u"*abc*"_s};
    QTest::newRow("semicolon separates too") << "a1;b2" << QStringList{u"*a1*"_s, u"*b2*"_s};
    QTest::newRow("korean untouched")
        << QString::fromUtf16(u"노래A") << QStringList{QString::fromUtf16(u"*노래a*")};
}

void tst_Search::buildPatterns()
{
    QFETCH(QString, query);
    QFETCH(QStringList, patterns);
    QStringList built;
    for (const SearchPattern &p : buildSearchPatterns(query))
        built << cp949::decode(p);
    QCOMPARE(built, patterns);
}

void tst_Search::matchPattern_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("pattern");
    QTest::addColumn<bool>("match");
    QTest::newRow("star") << QByteArray("anything") << QByteArray("*") << true;
    QTest::newRow("star dot star with dot") << QByteArray("a.b") << QByteArray("*.*") << true;
    QTest::newRow("star dot star without dot") << QByteArray("ab") << QByteArray("*.*") << false;
    QTest::newRow("no wildcard, equal") << QByteArray("abc") << QByteArray("abc") << true;
    QTest::newRow("no wildcard, longer") << QByteArray("abcd") << QByteArray("abc") << false;
    QTest::newRow("anywhere") << QByteArray("xxabcxx") << QByteArray("*abc*") << true;
    QTest::newRow("anchored") << QByteArray("xabc.txt") << QByteArray("a?c*") << false;
    QTest::newRow("question at end of text") << QByteArray("abc") << QByteArray("abc?*") << false;
    QTest::newRow("question consumes one") << QByteArray("abcd") << QByteArray("abc?*") << true;
    QTest::newRow("no backtracking") << QByteArray("aaxc.txt") << QByteArray("*a?c*") << false;
    QTest::newRow("trailing literal must end the text")
        << QByteArray("abcx") << QByteArray("*bc") << false;
    QTest::newRow("trailing literal at the end") << QByteArray("abc") << QByteArray("*bc") << true;
    QTest::newRow("two stars") << QByteArray("a-b-c") << QByteArray("*b**c") << true;
    QTest::newRow("only question marks") << QByteArray("ab") << QByteArray("??") << true;
    QTest::newRow("question marks, short text") << QByteArray("a") << QByteArray("??") << false;
}

void tst_Search::matchPattern()
{
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, pattern);
    QFETCH(bool, match);
    QCOMPARE(corvina::matchPattern(text, pattern), match);
}

void tst_Search::wildcardsStepOverWholeKoreanCharacters_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<bool>("match");
    // "가가" is B0 A1 B0 A1; A1 B0 in its middle is the character “.
    QTest::newRow("? is one Hangul syllable") << u"가"_s << u"?"_s << true;
    QTest::newRow("?? two syllables") << u"가나"_s << u"??"_s << true;
    QTest::newRow("?? not three") << u"가나다"_s << u"??"_s << false;
    QTest::newRow("? then a literal") << u"가나"_s << u"?나"_s << true;
    QTest::newRow("*? at least one") << u"가"_s << u"*?"_s << true;
    QTest::newRow("*? not none") << QString() << u"*?"_s << false;
    QTest::newRow("? beside ASCII") << u"a가b"_s << u"a?b"_s << true;
    QTest::newRow("a literal never from the middle of a character")
        << u"가가"_s << u"*“*"_s << false;
    QTest::newRow("the same literal on a boundary") << u"가“"_s << u"*“*"_s << true;
    QTest::newRow("literal syllables") << u"보고서.hwp"_s << u"보고서*"_s << true;
    QTest::newRow("literal syllables, another word") << u"보고.hwp"_s << u"보고서*"_s << false;
}

void tst_Search::wildcardsStepOverWholeKoreanCharacters()
{
    QFETCH(QString, text);
    QFETCH(QString, pattern);
    QFETCH(bool, match);
    QCOMPARE(corvina::matchPattern(cp949::encode(text), cp949::encode(pattern)), match);
}

void tst_Search::matchAny_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("match");
    QTest::newRow("README") << "README"
                            << "readme.txt" << true;
    QTest::newRow("report.doc, other case") << "report.doc"
                                            << "Report.DOC" << true;
    QTest::newRow("report.doc, longer") << "report.doc"
                                        << "report.docx" << true;
    QTest::newRow("report.doc, not at start") << "report.doc"
                                              << "my report.doc" << false;
    QTest::newRow("*report.doc") << "*report.doc"
                                 << "my report.doc" << true;
    QTest::newRow("*report.doc, case") << "*report.doc"
                                       << "Report.DOC" << true;
    QTest::newRow("abc? abcd") << "abc?"
                               << "abcd" << true;
    QTest::newRow("abc? abcd.txt") << "abc?"
                                   << "abcd.txt" << true;
    QTest::newRow("abc? abc") << "abc?"
                              << "abc" << false;
    QTest::newRow("a?c abc.txt") << "a?c"
                                 << "abc.txt" << true;
    QTest::newRow("a?c xabc.txt") << "a?c"
                                  << "xabc.txt" << false;
    QTest::newRow("*a?c aaxc.txt") << "*a?c"
                                   << "aaxc.txt" << false;
    QTest::newRow("a,b finds b") << "a,b"
                                 << "xyzb" << true;
    QTest::newRow("a,b misses") << "a,b"
                                << "xyz" << false;
    QTest::newRow("korean anywhere")
        << QString::fromUtf16(u"보고서") << QString::fromUtf16(u"2026년 보고서.hwp") << true;
    QTest::newRow("korean mismatch")
        << QString::fromUtf16(u"보고서") << QString::fromUtf16(u"회의록.hwp") << false;
    QTest::newRow("korean with latin case")
        << QString::fromUtf16(u"노래MP3") << QString::fromUtf16(u"신곡 노래mp3") << true;
    QTest::newRow("no patterns") << "  "
                                 << "anything" << false;
    // Whole characters: '?' is one character of one or two bytes, and a
    // literal never starts on the trail byte of a double-byte character
    // ("똠" is 8C 63: its trail byte is 'c'; "같　" is B0 B0 A1 A1, which
    // holds "가", B0 A1, across two characters).
    QTest::newRow("literal on a trail byte") << "cx" << QString::fromUtf16(u"똠x.txt") << false;
    QTest::newRow("literal across two characters")
        << QString::fromUtf16(u"가") << QString::fromUtf16(u"같　.txt") << false;
    QTest::newRow("question mark is a hangul syllable")
        << QString::fromUtf16(u"?나") << QString::fromUtf16(u"가나.txt") << true;
    QTest::newRow("question marks count characters")
        << QString::fromUtf16(u"??.txt") << QString::fromUtf16(u"가나.txt") << true;
    QTest::newRow("question mark, hangul then latin")
        << QString::fromUtf16(u"가?c") << QString::fromUtf16(u"가bc.doc") << true;
    QTest::newRow("literal after a hangul syllable")
        << QString::fromUtf16(u"*나") << QString::fromUtf16(u"가나.txt") << true;
}

void tst_Search::matchAny()
{
    QFETCH(QString, query);
    QFETCH(QString, name);
    QFETCH(bool, match);
    QCOMPARE(matchAnyPattern(name, buildSearchPatterns(query)), match);
}

void tst_Search::askingSide_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<bool>("refused");
    QTest::addColumn<QString>("message");
    const QString all = QString::fromUtf16(u"모든 파일(*.*)은 검색할 수 없습니다");
    const QString shortA =
        QString::fromUtf16(u"실제 검색어(a)가 너무 짧습니다. 2문자 이상을 사용하세요");
    QTest::newRow("empty") << "" << true << QString();
    QTest::newRow("*.*") << "*.*" << true << all;
    QTest::newRow("*") << "*" << true << all;
    QTest::newRow("??") << "??" << true << all;
    QTest::newRow("...") << "..." << true << all;
    QTest::newRow("a") << "a" << true << shortA;
    QTest::newRow("*a*") << "*a*" << true << shortA;
    QTest::newRow("a.") << "a." << true << shortA;
    QTest::newRow("a,b") << "a,b" << false << QString();
    QTest::newRow("two blanks") << "  " << false << QString();
    QTest::newRow("abc;def") << "abc;def" << false << QString();
    QTest::newRow("one hangul syllable is two bytes")
        << QString::fromUtf16(u"책") << false << QString();
    QTest::newRow("hangul and wildcards") << QString::fromUtf16(u"*책.*") << false << QString();
    // Judged as it travels: what code page 949 cannot hold goes as '?'.
    QTest::newRow("emoji travel as wildcards") << QString::fromUtf16(u"😀😀") << true << all;
    QTest::newRow("emoji beside one letter") << QString::fromUtf16(u"😀a") << true << shortA;
}

void tst_Search::askingSide()
{
    QFETCH(QString, query);
    QFETCH(bool, refused);
    QFETCH(QString, message);
    const SearchQueryCheck check = checkSearchQuery(query);
    QCOMPARE(check.refused, refused);
    QCOMPARE(check.message, message);
}

void tst_Search::initTestCase()
{
    // docs/ holds files directly and in a sub-folder; music/ is shared as a
    // folder with a comment; report.doc is a file entry.
    const QString root = m_dir.path();
    QDir().mkpath(root + u"/music/old"_s);
    QDir().mkpath(root + u"/docs"_s);
    for (const QString &path : {u"/music/song.mp3"_s, u"/music/Intro.MP3"_s,
                                u"/music/old/ancient.mp3"_s, u"/docs/report.doc"_s}) {
        QFile f(root + path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("data");
    }
    ShareEntrySnapshot music;
    music.kind = ShareKind::Folder;
    music.caption = root + u"/music"_s;
    music.comment = u"party playlist"_s;
    ShareEntrySnapshot report;
    report.caption = u"report.doc"_s;
    report.sizeText = u"4"_s;
    report.directory = root + u"/docs/"_s;
    m_snapshot = {music, report};
}

void tst_Search::responder_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<QStringList>("found");
    const QStringList all = {u"Intro.MP3"_s, u"report.doc"_s, u"song.mp3"_s};
    QTest::newRow("by name") << "song" << QStringList{u"song.mp3"_s};
    QTest::newRow("extension, any case") << "*.mp3" << QStringList{u"Intro.MP3"_s, u"song.mp3"_s};
    QTest::newRow("folder comment gives the whole folder")
        << "playlist" << QStringList{u"Intro.MP3"_s, u"song.mp3"_s};
    QTest::newRow("owner name gives everything") << "owner" << all;
    QTest::newRow("empty query matches everything") << "" << all;
    QTest::newRow("two blanks: nothing") << "  " << QStringList{};
    QTest::newRow("sub-folder files never") << "ancient" << QStringList{};
    QTest::newRow("no match") << "zzz" << QStringList{};
}

void tst_Search::responder()
{
    QFETCH(QString, query);
    QFETCH(QStringList, found);
    const QStringList datagrams = searchAnswer(query, m_snapshot, {u"OWNER-PC"_s, u"10.0.0.5"_s});
    QCOMPARE(names(datagrams), found);
    QVERIFY(datagrams.size() <= 1);
    for (const QString &d : datagrams)
        QVERIFY(d.endsWith(u"#END_LIST#"_s));
}

void tst_Search::bigAnswerSpreadsOverDatagrams()
{
    QTemporaryDir dir;
    for (int i = 0; i < 200; ++i) {
        QFile f(dir.path() + u"/track-%1.mp3"_s.arg(i));
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    ShareEntrySnapshot folder;
    folder.kind = ShareKind::Folder;
    folder.caption = dir.path();
    const QStringList datagrams = searchAnswer(u"track"_s, {folder}, {u"PC"_s, u"10.0.0.5"_s});
    QVERIFY(datagrams.size() >= 2);
    QCOMPARE(names(datagrams).size(), 200);
    for (const QString &d : datagrams)
        QVERIFY(cp949::byteLength(u"@_+G;"_s + d) <= 4096);
}

QTEST_GUILESS_MAIN(tst_Search)
#include "tst_search.moc"
