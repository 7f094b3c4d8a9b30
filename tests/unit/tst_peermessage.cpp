/*
 * Pins down the text that peers exchange: how a code and its data are joined, how text becomes
 * cp949 bytes, how those bytes are cut to the size limit, and how fields and numbers are read
 * back. The composing functions build strings, wireBytes and the cp949 functions turn strings into
 * bytes, and the message structs turn data into named fields and back. Most tests are tables whose
 * _data function supplies the rows. The tests share no state, so they can run in any order.
 */
#include "bytecount.h"
#include "messaging/cp949codec.h"
#include "messaging/peermessage.h"
#include "messaging/wiremessages.h"

#include <QTest>

using namespace corvina;
using namespace Qt::StringLiterals;

class tst_PeerMessage : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void composition_data();
    void composition();
    void codecRoundTrip_data();
    void codecRoundTrip();
    void unencodableBecomesQuestionMark();
    void strictEncodingRefuses();
    void invalidBytesDecodeToReplacement();
    void wireBytesStopAtNul();
    void wireBytesCutAtWholeCharacters_data();
    void wireBytesCutAtWholeCharacters();
    void numbers_data();
    void numbers();
    void messageKinds_data();
    void messageKinds();
    void missingFieldsAreEmpty();
};

// The rows call the composing functions while the table is built; composition() then only compares
// the finished strings.
void tst_PeerMessage::composition_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("plain with data")
        << composeMessage(u"@_*J"_s, u"PC1;10.0.0.5"_s) << "@_*J;PC1;10.0.0.5";
    // The separator is written even when there is no data, so a bare code still ends in a
    // semicolon.
    QTest::newRow("plain without data") << composeMessage(u"@_+L"_s, QString()) << "@_+L;";
    // A broadcast is an ordinary message placed inside an envelope: the envelope's code comes
    // first, then the inner code, then the data.
    QTest::newRow("announcement") << composeBroadcast(u"@_&F"_s, u"WORKGROUP;PC1"_s)
                                  << "@_&#;@_&F;WORKGROUP;PC1";
    QTest::newRow("search") << composeBroadcast(u"@_+B"_s, u"abc,def"_s) << "@_&#;@_+B;abc,def";
    // The data already ends in a semicolon, and it must be neither dropped nor doubled.
    QTest::newRow("port message keeps its final separator")
        << composeMessage(u"@_+K"_s, u"9270;Z:\\a.txt;1234;"_s) << "@_+K;9270;Z:\\a.txt;1234;";
}

void tst_PeerMessage::composition()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(text, expected);
}

void tst_PeerMessage::codecRoundTrip_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("bytes");
    QTest::newRow("ascii") << u"report.doc"_s << 10;
    // Each Hangul syllable takes two bytes in cp949, so four give 8; in the next row a and b add
    // one byte each to the two of the syllable, which makes 4.
    QTest::newRow("hangul") << QString::fromUtf16(u"공유검색") << 8;
    QTest::newRow("mixed") << QString::fromUtf16(u"a가b") << 4;
    QTest::newRow("empty") << QString() << 0;
}

void tst_PeerMessage::codecRoundTrip()
{
    QFETCH(QString, text);
    QFETCH(int, bytes);
    const QByteArray encoded = cp949::encode(text);
    QCOMPARE(encoded.size(), bytes);
    // byteLength has to agree with the size encode really produces, since a length that differs
    // would misjudge how much text fits.
    QCOMPARE(cp949::byteLength(text), bytes);
    QCOMPARE(cp949::decode(encoded), text);
    // For text that cp949 can hold, the strict encoder gives the same bytes as the lenient one.
    QCOMPARE(cp949::encodeStrict(text).value(), encoded);
}

void tst_PeerMessage::unencodableBecomesQuestionMark()
{
    // An emoji (outside the BMP) and a Thai letter: cp949 holds neither.
    const QString text = QString::fromUtf16(u"a\U0001F600b\u0E01c가");
    QCOMPARE(cp949::encode(text), QByteArray("a?b?c") + cp949::encode(QString::fromUtf16(u"가")));
}

// Where encode would put a question mark, encodeStrict returns no value, so a caller can tell that
// the text would have been altered.
void tst_PeerMessage::strictEncodingRefuses()
{
    QVERIFY(!cp949::encodeStrict(QString::fromUtf16(u"x\u0E01.txt")).has_value());
    QVERIFY(cp949::encodeStrict(QString::fromUtf16(u"노래.mp3")).has_value());
}

// The first literal is split in two because b is a hex digit: written together, \xFFb would be
// read as one escape. Decoding goes on after the bad byte, so the b survives.
void tst_PeerMessage::invalidBytesDecodeToReplacement()
{
    // 0xFF is never a valid byte; a lone lead byte at the end is incomplete.
    QCOMPARE(cp949::decode(QByteArray("a\xFF"
                                      "b")),
             QString::fromUtf16(u"a\uFFFDb"));
    QCOMPARE(cp949::decode(QByteArray("ab\xB0")), QString::fromUtf16(u"ab\uFFFD"));
    // The system's decoder reports this one after taking every byte: the
    // rest of the text is kept and nothing is read past the end (found by
    // fuzzing).
    const QByteArray tail = QByteArrayLiteral("\x5d\x5d\xa2\xa2\xe9\xa2\xa2\xb2\xa2\xa2\xa2\xe8");
    const QString decoded = cp949::decode(tail);
    // Only the two ASCII brackets at the start are checked; what the remaining bytes decode to is
    // left open.
    QVERIFY(decoded.startsWith(QStringLiteral("]]")));
}

void tst_PeerMessage::wireBytesStopAtNul()
{
    // The explicit length of 10 covers five characters, the zero and junk. Without it fromUtf16
    // would itself stop at the zero, and wireBytes would never get to see one.
    QCOMPARE(wireBytes(QString::fromUtf16(u"@_+L;\0junk", 10)), QByteArray("@_+L;"));
}

void tst_PeerMessage::wireBytesCutAtWholeCharacters_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("expectedBytes");
    QTest::newRow("exactly the limit") << QString(MaxMessageBytes, u'a') << MaxMessageBytes;
    QTest::newRow("one over") << QString(MaxMessageBytes + 1, u'a') << MaxMessageBytes;
    // 4095 ASCII bytes and a two-byte letter: the letter would straddle the
    // limit, so it goes whole.
    QTest::newRow("letter across the limit")
        << QString(MaxMessageBytes - 1, u'a') + QString::fromUtf16(u"가") << MaxMessageBytes - 1;
    // 3000 letters would need 6000 bytes; the limit of 4096 is even, so 2048 whole letters fill it
    // exactly.
    QTest::newRow("all letters") << QString(3000, QChar(0xAC00)) << MaxMessageBytes;
}

void tst_PeerMessage::wireBytesCutAtWholeCharacters()
{
    QFETCH(QString, text);
    QFETCH(int, expectedBytes);
    const QByteArray bytes = wireBytes(text);
    QCOMPARE(bytes.size(), expectedBytes);
    // Half a letter at the cut would decode to U+FFFD, so its absence shows that the cut fell
    // between characters.
    QVERIFY(!cp949::decode(bytes).contains(QChar(0xFFFD)));
}

// Each field goes through two parsers. parseWireInteger takes plain whole numbers only, while
// parseByteCount also takes decimal and exponent notation, so the two expectations are kept in
// separate columns.
void tst_PeerMessage::numbers_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<bool>("integerOk");
    QTest::addColumn<qint64>("integer");
    QTest::addColumn<bool>("countOk");
    QTest::addColumn<qint64>("count");
    QTest::newRow("port") << "9270" << true << qint64(9270) << true << qint64(9270);
    // 5000000000 does not fit in 32 bits, so this row fails if either parser narrows its result.
    QTest::newRow("over 4 GiB") << "5000000000" << true << qint64(5000000000) << true
                                << qint64(5000000000);
    QTest::newRow("float") << "1234.0" << false << qint64(0) << true << qint64(1234);
    QTest::newRow("exponent") << "1E3" << false << qint64(0) << true << qint64(1000);
    QTest::newRow("empty") << "" << false << qint64(0) << false << qint64(0);
    QTest::newRow("words") << "abc" << false << qint64(0) << false << qint64(0);
    QTest::newRow("trailing junk") << "12x" << false << qint64(0) << false << qint64(0);
    // This and the next row are valid as floating-point text but have no qint64 equivalent, so
    // parseByteCount has to refuse them rather than convert.
    QTest::newRow("infinite") << "inf" << false << qint64(0) << false << qint64(0);
    QTest::newRow("huge") << "1e300" << false << qint64(0) << false << qint64(0);
}

void tst_PeerMessage::numbers()
{
    QFETCH(QString, field);
    QFETCH(bool, integerOk);
    QFETCH(qint64, integer);
    QFETCH(bool, countOk);
    QFETCH(qint64, count);
    const auto i = parseWireInteger(field);
    QCOMPARE(i.has_value(), integerOk);
    // The number columns hold 0 as a filler where parsing should fail; the result is read only
    // when a value is expected.
    if (integerOk)
        QCOMPARE(*i, integer);
    const auto c = parseByteCount(field);
    QCOMPARE(c.has_value(), countOk);
    if (countOk)
        QCOMPARE(*c, count);
}

// Each message kind composes the protocol's text byte for byte and reads
// its fields back by name.
void tst_PeerMessage::messageKinds_data()
{
    QTest::addColumn<QString>("composed");   // code;data as it goes on the wire
    QTest::addColumn<QString>("parsedBack"); // the fields read back, joined by '|'
    // The helper joins code and data here, so each row below gives only the struct's own compose()
    // output and the fields expected from it.
    const auto row = [](const char *name, const QString &code, const QString &data,
                        const QString &fields) {
        QTest::newRow(name) << composeMessage(code, data) << fields;
    };
    // The password is left empty, which shows as a closing '|' with nothing after it: the field is
    // still there, only blank.
    row("file request", u"@_+S"_s,
        FileRequestMessage{u"PC-R"_s, u"OWNER"_s, u"Z:\\s\\a.bin"_s, {}}.compose(),
        u"PC-R|OWNER|Z:\\s\\a.bin|"_s);
    row("file request with a password", u"@_+S"_s,
        FileRequestMessage{u"PC-R"_s, u"OWNER"_s, u"Z:\\a"_s, u"#v"_s}.compose(),
        u"PC-R|OWNER|Z:\\a|#v"_s);
    row("grant", u"@_+I"_s, GrantedMessage{u"Z:\\a"_s, u"12"_s}.compose(), u"Z:\\a|12"_s);
    row("resume request", u"@_+R"_s,
        ResumeRequestMessage{u"PC-R"_s, u"Z:\\a"_s, u"0"_s, {}}.compose(), u"PC-R|Z:\\a|0|"_s);
    row("server started", u"@_+K"_s, ServerStartedMessage{u"9000"_s, u"Z:\\a"_s, u"12"_s}.compose(),
        u"9000|Z:\\a|12"_s);
    row("chat request", u"@_*J"_s, ChatPartyMessage{u"PC-A"_s, u"10.0.0.2"_s}.compose(),
        u"PC-A|10.0.0.2"_s);
    row("chat line", u"@_*I"_s, ChatLineMessage{u"PC-A"_s, u"10.0.0.2"_s, u"hi"_s}.compose(),
        u"PC-A|10.0.0.2|hi"_s);
}

void tst_PeerMessage::messageKinds()
{
    QFETCH(QString, composed);
    QFETCH(QString, parsedBack);
    // The codes are four characters long, so the first four characters pick the struct that parses
    // the row.
    const QString code = composed.left(4);
    QStringList fields;
    if (code == u"@_+S") {
        const FileRequestMessage m = FileRequestMessage::parse(composed);
        fields = {m.requesterName, m.ownerName, m.remotePath, m.password};
        // Composing the parsed struct again has to give the original text, which catches a field
        // lost or swapped between parse() and compose().
        QCOMPARE(composeMessage(code, m.compose()), composed);
    } else if (code == u"@_+I") {
        const GrantedMessage m = GrantedMessage::parse(composed);
        fields = {m.remotePath, m.size};
        QCOMPARE(composeMessage(code, m.compose()), composed);
    } else if (code == u"@_+R") {
        const ResumeRequestMessage m = ResumeRequestMessage::parse(composed);
        fields = {m.requesterName, m.remotePath, m.offset, m.password};
        QCOMPARE(composeMessage(code, m.compose()), composed);
    } else if (code == u"@_+K") {
        const ServerStartedMessage m = ServerStartedMessage::parse(composed);
        fields = {m.port, m.remotePath, m.size};
        QCOMPARE(composeMessage(code, m.compose()), composed);
    } else if (code == u"@_*J") {
        const ChatPartyMessage m = ChatPartyMessage::parse(composed);
        fields = {m.name, m.address};
        QCOMPARE(composeMessage(code, m.compose()), composed);
    } else {
        // Any code not named above lands here, so a row for a new message kind needs its own
        // branch.
        const ChatLineMessage m = ChatLineMessage::parse(composed);
        fields = {m.name, m.address, m.text};
        QCOMPARE(composeMessage(code, m.compose()), composed);
    }
    QCOMPARE(fields.join(u'|'), parsedBack);
}

// What a peer leaves out reads as empty; an envelope names what it holds.
void tst_PeerMessage::missingFieldsAreEmpty()
{
    // The code and its separator are present but no field follows, and each one must read as
    // empty.
    const ServerStartedMessage started = ServerStartedMessage::parse(u"@_+K;"_s);
    QVERIFY(started.port.isEmpty() && started.remotePath.isEmpty() && started.size.isEmpty());
    QCOMPARE(ChatLineMessage::parse(u"@_*I;PC-B"_s).address, QString());
    QCOMPARE(envelopeInnerCode(u"@_&#;@_&F;OFFICE;PC-A"_s), u"@_&F"_s);
    // parse() takes the whole envelope and skips both codes, whereas compose() returns only the
    // data; composeBroadcast below puts the codes back.
    const PresenceMessage presence = PresenceMessage::parse(u"@_&#;@_&F;OFFICE;PC-A"_s);
    QCOMPARE(presence.workgroup, u"OFFICE"_s);
    QCOMPARE(presence.computerName, u"PC-A"_s);
    QCOMPARE(composeBroadcast(u"@_&F"_s, presence.compose()), u"@_&#;@_&F;OFFICE;PC-A"_s);
    QCOMPARE(SearchRequestMessage::parse(u"@_&#;@_+B;report"_s).query, u"report"_s);
}

// No application object is created, so a test added here cannot count on QCoreApplication or an
// event loop.
QTEST_APPLESS_MAIN(tst_PeerMessage)
#include "tst_peermessage.moc"
