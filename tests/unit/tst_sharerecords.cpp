/*
 * Checks how shared entries become the list datagrams sent to other computers, byte limits
 * included. A snapshot is walked file by file, each file becomes a record and then text, and a
 * packer joins the texts into datagrams. Some tests run these steps through the local answer()
 * helper, which collects text and counts pauses; those that look at the encoded bytes call
 * listAnswerDatagrams instead. The rest covers the password field, where a verifier takes the
 * place of the stored password.
 */
#include "messaging/cp949codec.h"
#include "registry/sharepassword.h"
#include "sharelists/listanswer.h"
#include "sharelists/offeredfiles.h"
#include "sharelists/passwordfield.h"
#include "sharelists/sharelistpacker.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <unistd.h>

using namespace corvina;
using namespace Qt::StringLiterals;

namespace {

// Leaves the kind at its default, which stands for a single file here. The size is plain text that
// goes into the record as given; no such file has to exist.
ShareEntrySnapshot fileEntry(const QString &name, const QString &size, const QString &dir,
                             const QString &comment = {}, const QString &password = {})
{
    ShareEntrySnapshot e;
    e.caption = name;
    e.sizeText = size;
    e.directory = dir;
    e.comment = comment;
    e.password = password;
    return e;
}

// For a folder the path goes into the caption, and no size is set: names and sizes come from the
// disk when the folder is listed.
ShareEntrySnapshot folderEntry(const QString &path, const QString &comment = {})
{
    ShareEntrySnapshot e;
    e.kind = ShareKind::Folder;
    e.caption = path;
    e.comment = comment;
    return e;
}

// The datagrams a snapshot is answered with, and how many pauses came between.
struct Answer
{
    QStringList datagrams;
    int pauses = 0;
};

// Runs the whole chain in memory. The packer hands over its data without the leading code, so the
// helper puts @_+G; in front of each datagram.
Answer answer(const ShareSnapshot &snapshot, const OwnerIdentity &owner)
{
    Answer result;
    ShareRecordFactory factory(owner);
    ShareListPacker packer([&](const QString &data) { result.datagrams << u"@_+G;"_s + data; },
                           [&](int ms) {
                               // Only counts and returns at once, so no test sits out a real
                               // pause.
                               if (ms == ShareListPauseMs)
                                   ++result.pauses;
                               return true;
                           });
    forEachOfferedFile(snapshot, [&](const OfferedFile &file) {
        // A record that cannot travel gives no text and is left out; the files after it still go.
        if (const auto text = shareRecordText(factory.record(file)))
            packer.appendShareRecord(*text);
        return true;
    });
    // Needed for the last datagram: until this call the packer cannot know that no further record
    // follows.
    packer.finish();
    return result;
}

// A record of exactly the given byte length (owner "P", address "1", the
// name padded).
ShareEntrySnapshot entryOfRecordBytes(int bytes, QChar fill = u'x')
{
    // name;1;;Z:\d\;P;1;;  -> name + 15 bytes
    const int nameBytes = bytes - 15;
    // A syllable takes two bytes in code page 949, so with a Korean fill the length must be odd to
    // come out exactly: 2001 - 15 = 1986 bytes, or 993 syllables. An even length would end up one
    // byte short.
    QString name = fill.unicode() < 0x80 ? QString(nameBytes, fill) : QString(nameBytes / 2, fill);
    return fileEntry(name, u"1"_s, u"/d/"_s);
}

} // namespace

class tst_ShareRecords : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void exactDatagram();
    void folderEntriesListNow();
    void packingBoundary_data();
    void packingBoundary();
    void threeDatagrams();
    void recordsThatCannotTravel_data();
    void recordsThatCannotTravel();
    void namesAsAFolderHoldsThem();
    void aRecordJustUnderADatagramIsNeverSent();
    void passwordVerifier();
    void verifierInRecords();
};

void tst_ShareRecords::exactDatagram()
{
    const Answer a =
        answer({fileEntry(u"a.txt"_s, u"10"_s, u"/Docs/"_s)}, {u"PC1"_s, u"10.0.0.5"_s});
    QCOMPARE(a.datagrams, QStringList{u"@_+G;a.txt;10;;Z:\\Docs\\;PC1;10.0.0.5;;#END_LIST#"_s});
    QCOMPARE(a.pauses, 0);
}

void tst_ShareRecords::folderEntriesListNow()
{
    QTemporaryDir dir;
    const QString folder = dir.path() + u"/music"_s;
    QDir().mkpath(folder + u"/sub"_s);
    // The hidden file is offered like any other. A semicolon would split the record and a
    // backslash would read as a folder step, so the last two names must not appear.
    for (const QString &name : {u"one.mp3"_s, u".hidden"_s, u"bad;name"_s, u"back\\slash"_s}) {
        QFile f(folder + u'/' + name);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("12345");
    }
    QFile deep(folder + u"/sub/deep.mp3"_s);
    QVERIFY(deep.open(QIODevice::WriteOnly));

    // With or without a closing slash in the caption, the folder sent has exactly one closing
    // backslash.
    for (const QString &caption : QStringList{folder, folder + u'/'}) {
        const Answer a = answer({folderEntry(caption, u"songs"_s)}, {u"PC1"_s, u"10.0.0.5"_s});
        QCOMPARE(a.datagrams.size(), 1);
        const QString wireDir = u"Z:"_s + QString(folder).replace(u'/', u'\\') + u'\\';
        const QString text = a.datagrams[0];
        // The semicolon in front belongs to the code or to the record before, so the check holds
        // wherever the file comes in the listing. The 5 is the size on disk, the comment is the
        // folder entry's own.
        QVERIFY2(text.contains(u";one.mp3;5;songs;"_s + wireDir + u";PC1;10.0.0.5;;"_s),
                 qPrintable(text));
        QVERIFY(text.contains(u";.hidden;5;songs;"_s));
        QVERIFY(!text.contains(u"deep.mp3"_s));
        QVERIFY(!text.contains(u"bad"_s));
        QVERIFY(!text.contains(u"slash"_s));
    }
    QVERIFY(sharesAnyFile({folderEntry(folder)}));
    // A folder that is gone or holds nothing but another folder shares no file. A file entry below
    // counts by itself, without a look at the disk.
    QVERIFY(!sharesAnyFile({folderEntry(dir.path() + u"/gone"_s)}));
    QDir().mkpath(dir.path() + u"/empty/inner"_s);
    QVERIFY(!sharesAnyFile({folderEntry(dir.path() + u"/empty"_s)}));
    QVERIFY(sharesAnyFile(
        {folderEntry(dir.path() + u"/empty"_s), fileEntry(u"gone.txt"_s, u"1"_s, u"/nowhere/"_s)}));
}

void tst_ShareRecords::packingBoundary_data()
{
    QTest::addColumn<int>("firstBytes");
    QTest::addColumn<int>("secondBytes");
    QTest::addColumn<QChar>("fill");
    QTest::addColumn<int>("datagrams");
    // Two records fit while together they leave 100 bytes of the 4096.
    QTest::newRow("exactly fits") << 2000 << 1996 << QChar(u'x') << 1;
    QTest::newRow("one byte more") << 2000 << 1997 << QChar(u'x') << 2;
    QTest::newRow("korean, exactly fits") << 2001 << 1995 << QChar(0xAC00) << 1;
    QTest::newRow("korean, two bytes more") << 2001 << 1997 << QChar(0xAC00) << 2;
}

void tst_ShareRecords::packingBoundary()
{
    QFETCH(int, firstBytes);
    QFETCH(int, secondBytes);
    QFETCH(QChar, fill);
    QFETCH(int, datagrams);
    const ShareSnapshot snapshot = {entryOfRecordBytes(firstBytes, fill),
                                    entryOfRecordBytes(secondBytes, fill)};
    const Answer a = answer(snapshot, {u"P"_s, u"1"_s});
    QCOMPARE(a.datagrams.size(), datagrams);
    // Pauses come only between datagrams, so a single one has none.
    QCOMPARE(a.pauses, datagrams - 1);
    qsizetype total = 0;
    for (const QString &d : a.datagrams) {
        QVERIFY(d.endsWith(u"#END_LIST#"_s));
        total += cp949::byteLength(d);
    }
    // Each datagram adds 5 bytes of code and 10 of end mark to the records: one datagram of 3996
    // record bytes makes 4011.
    QCOMPARE(total, 5 * datagrams + firstBytes + secondBytes + 10 * datagrams);
}

void tst_ShareRecords::threeDatagrams()
{
    ShareSnapshot snapshot;
    for (int i = 0; i < 100; ++i)
        snapshot << fileEntry(u"file-%1-"_s.arg(i, 4, 10, QChar(u'0')) + QString(50, u'n'),
                              QString::number(i * 1000), u"/srv/share/"_s, u"comment"_s);
    const Answer a = answer(snapshot, {u"PC1"_s, u"10.0.0.5"_s});
    // A record here is 98 bytes plus the digits of its size, at most 103. With 3996 bytes to fill,
    // the first two datagrams take 38 records each and the third the other 24.
    QCOMPARE(a.datagrams.size(), 3);
    QCOMPARE(a.pauses, 2);
    int records = 0;
    for (const QString &d : a.datagrams) {
        QVERIFY(d.startsWith(u"@_+G;file-"_s));
        QVERIFY(d.endsWith(u";#END_LIST#"_s));
        QVERIFY(cp949::byteLength(d) <= 4096);
        records += int(d.count(u";PC1;10.0.0.5;"_s));
    }
    QCOMPARE(records, 100);
    // Every datagram but the last is as full as whole records allow.
    QVERIFY(cp949::byteLength(a.datagrams[0]) > 4096 - 100 - 130);
}

void tst_ShareRecords::recordsThatCannotTravel_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("comment");
    QTest::addColumn<bool>("travels");
    QTest::newRow("plain") << u"a.txt"_s << QString() << true;
    QTest::newRow("korean") << QString::fromUtf16(u"노래.mp3") << QString() << true;
    QTest::newRow("semicolon in a name") << u"a;b.txt"_s << QString() << false;
    QTest::newRow("not in code page 949")
        << QString::fromUtf16(u"\u0E01.txt") << QString() << false;
    // Unlike a name, a comment that the code page cannot hold does not stop the record.
    QTest::newRow("comment outside code page 949")
        << u"a.txt"_s << QString::fromUtf16(u"party \U0001F389") << true;
    // 15 bytes of other fields and 3 of comment leave 3978 for the name. The limit applies to the
    // whole record, and 3996 is the largest that passes.
    QTest::newRow("record of 3996 bytes") << QString(3996 - 15 - 3, u'x') << u"abc"_s << true;
    QTest::newRow("record of 3997 bytes") << QString(3997 - 15 - 3, u'x') << u"abc"_s << false;
}

void tst_ShareRecords::recordsThatCannotTravel()
{
    QFETCH(QString, name);
    QFETCH(QString, comment);
    QFETCH(bool, travels);
    const ShareRecord record{name, u"1"_s, comment, u"Z:\\d\\"_s, u"P"_s, u"1"_s, {}};
    QCOMPARE(shareRecordText(record).has_value(), travels);
}

// A shared folder as the file system holds it: names that need converting
// travel in code page 949 (the form they can be asked for again in), and
// names that are not proper UTF-8 (an overlong form, a surrogate, a stray
// byte) or that code page 949 cannot hold (an emoji) are not offered,
// without disturbing the names around them.
void tst_ShareRecords::namesAsAFolderHoldsThem()
{
    QTemporaryDir dir;
    const QByteArray folder = QFile::encodeName(dir.filePath(u"share"_s));
    QVERIFY(QDir().mkpath(dir.filePath(u"share"_s)));
    const QList<QByteArray> names = {"plain.txt",         "\xeb\xb3\xb4\xea\xb3\xa0.hwp",
                                     "a\xc0\xaf.txt",     "b\xed\xa0\x80.txt",
                                     "c\xff.txt",         "\xf0\x9f\x98\x80.txt",
                                     "d\xe0\x80\xaf.txt", "\xeb\x85\xb8\xeb\x9e\x98.mp3"};
    // Made from the raw bytes: a name that is not UTF-8 stays as it is.
    for (const QByteArray &name : names) {
        // O_EXCL makes the call fail if the name is already there, so each entry of the list is
        // sure to be a file of its own.
        const int fd = ::open(QByteArray(folder + '/' + name).constData(),
                              O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        QVERIFY2(fd >= 0, name.constData());
        ::close(fd);
    }
    const QList<QByteArray> datagrams =
        listAnswerDatagrams({folderEntry(QFile::decodeName(folder))}, {u"P"_s, u"1.2.3.4"_s});
    QCOMPARE(datagrams.size(), 1);
    const QByteArray &d = datagrams.first();
    // This piece occurs once per record, so it counts the files offered: three of the eight.
    QCOMPARE(d.count(";P;1.2.3.4;"), 3); // those three, nothing else
    QVERIFY(d.contains("plain.txt;0;"));
    QVERIFY(d.contains(QByteArray(cp949::encode(u"보고.hwp"_s) + ";0;")));
    QVERIFY(d.contains(QByteArray(cp949::encode(u"노래.mp3"_s) + ";0;")));
    QVERIFY2(!d.contains("\xeb\xb3\xb4"), "the file system's UTF-8 never travels");
}

// A record a few bytes under 4,096 would make a datagram over it with its
// code and end mark: it is not sent, and no datagram passes 4,096 bytes.
void tst_ShareRecords::aRecordJustUnderADatagramIsNeverSent()
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(u"f"_s);
    QVERIFY(QDir().mkpath(folder));
    QFile file(folder + u"/x.txt"_s);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    // x.txt;0;COMMENT;Z:\...\f\;P;1.2.3.4;;
    const QString wireFolder = u"Z:"_s + QString(folder).replace(u'/', u'\\') + u'\\';
    // All bytes of the record but the comment, which then pads it to the wanted length. Characters
    // are counted as bytes here, so the temporary path has to be ASCII.
    const int fixed = int(QByteArray("x.txt;0;;;P;1.2.3.4;;").size() + wireFolder.size());
    // With 15 bytes of code and end mark, 4090 would pass 4,096. 4000 and 3997 would not, yet they
    // are refused too, because 100 bytes are kept free and a record may take 3996 at most. With
    // its only record refused, the answer has no datagram at all, not an empty list.
    for (int recordBytes : {4090, 4000, 3997}) {
        const QString comment(recordBytes - fixed, u'c');
        const QList<QByteArray> datagrams =
            listAnswerDatagrams({folderEntry(folder, comment)}, {u"P"_s, u"1.2.3.4"_s});
        for (const QByteArray &d : datagrams)
            QVERIFY2(d.size() <= 4096, qPrintable(QString::number(d.size())));
        QVERIFY2(datagrams.isEmpty(), qPrintable(QString::number(recordBytes)));
    }
    const QString fits(3996 - fixed, u'c');
    const QList<QByteArray> datagrams =
        listAnswerDatagrams({folderEntry(folder, fits)}, {u"P"_s, u"1.2.3.4"_s});
    QCOMPARE(datagrams.size(), 1);
    QCOMPARE(datagrams.first().size(), 3996 + 15);
}

void tst_ShareRecords::passwordVerifier()
{
    // The fixed results pin down the form: a change in how password, address and folder go into it
    // fails here. The second case does the same for a Korean password.
    QCOMPARE(sharePasswordVerifier(u"secret"_s, u"10.0.0.5"_s, u"Z:\\Docs\\"_s),
             u"#6d9b243543f988b31432bd297180ce581406ffa80c05b0fede7b4942f4fb5bc9"_s);
    QCOMPARE(sharePasswordVerifier(QString::fromUtf16(u"비밀"), u"10.0.0.5"_s, u"Z:\\Docs\\"_s),
             u"#9fa9d92950cfde693f9fdb1e7c13469ac60c72318b118d8f817dd18f06462678"_s);
    // The leading # tells a verifier from the scrambled form, which consists of digits only. The
    // short #00 shows that no full length is asked for.
    QVERIFY(isPasswordVerifier(u"#00"_s));
    QVERIFY(!isPasswordVerifier(u"123045"_s));
}

void tst_ShareRecords::verifierInRecords()
{
    // Entries hold the password scrambled, so the record has to be made from the plain text behind
    // it.
    const QString stored = scramblePassword(u"secret"_s);
    const Answer a = answer({fileEntry(u"a.txt"_s, u"10"_s, u"/Docs/"_s, {}, stored),
                             fileEntry(u"b.txt"_s, u"10"_s, u"/Docs/"_s, {}, {})},
                            {u"PC1"_s, u"10.0.0.5"_s});
    QCOMPARE(a.datagrams.size(), 1);
    // The same verifier as in passwordVerifier for "secret": it is made with the owner's address
    // and the folder as sent, Z:\Docs\, not the local /Docs/. The file without a password keeps an
    // empty field.
    const QString expected = u"@_+G;a.txt;10;;Z:\\Docs\\;PC1;10.0.0.5;"
                             u"#6d9b243543f988b31432bd297180ce581406ffa80c05b0fede7b4942f4fb5bc9;"
                             u"b.txt;10;;Z:\\Docs\\;PC1;10.0.0.5;;#END_LIST#"_s;
    QCOMPARE(a.datagrams[0], expected);
    // The stored form never travels.
    QVERIFY(!a.datagrams[0].contains(stored));
}

// Nothing here waits for timers or signals, so the tests run without an application object.
QTEST_APPLESS_MAIN(tst_ShareRecords)
#include "tst_sharerecords.moc"
