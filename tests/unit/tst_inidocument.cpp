/*
 * Checks that INI text is read and edited as raw bytes, so that whatever an edit does not concern
 * comes back unchanged. Most tests parse bytes from a data row, look up a value or replace a set
 * of keys, and compare the result byte for byte. The last one goes through the desktop settings
 * instead, using a real file in a temporary folder, and checks which update addresses are handed
 * on and that saving other settings does not alter the answer.
 */
#include "registry/desktopsettingsfile.h"
#include "registry/inidocument.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace corvina;

using Entries = QList<std::pair<QByteArray, QByteArray>>;

class tst_IniDocument : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void bytesRoundTrip_data();
    void bytesRoundTrip();
    void value_data();
    void value();
    void replaceKeys_data();
    void replaceKeys();
    void updateAddress_data();
    void updateAddress();
};

void tst_IniDocument::bytesRoundTrip_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("lf") << QByteArray("[A]\nx=1\n");
    // The missing last newline must stay missing; parsing alone adds nothing.
    QTest::newRow("crlf, no last newline") << QByteArray("[A]\r\nx=1\r\ny=2");
    // Each line has to keep its own ending, since one ending remembered for the whole file could
    // not reproduce this.
    QTest::newRow("mixed endings") << QByteArray("[A]\r\nx=1\ny=2\r\n\n");
    QTest::newRow("bom") << QByteArray("\xEF\xBB\xBF[A]\nx=1\n");
    // QByteArrayLiteral takes the length from the literal and so keeps the zero byte; a QByteArray
    // made from a plain C string would end there.
    QTest::newRow("invalid utf-8") << QByteArrayLiteral("[A]\nx=\xff\xfe\x80\n\x00junk\n");
    QTest::newRow("lone cr") << QByteArray("[A]\rx=1\n");
}

void tst_IniDocument::bytesRoundTrip()
{
    QFETCH(QByteArray, bytes);
    QCOMPARE(IniDocument::fromBytes(bytes).toBytes(), bytes);
}

// Most rows query the one text below, whose lines are chosen to mislead: commented keys, a
// repeated key, a line without "=", and two sections whose names differ only in letter case.
void tst_IniDocument::value_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QByteArray>("section");
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<bool>("found");
    QTest::addColumn<QByteArray>("value");
    const QByteArray text = "top=0\n"
                            "[SHAREFILE]\n"
                            "; 0=comment\n"
                            "# 1=comment\n"
                            "junk line\n"
                            "0=;/srv/music;;;D\n"
                            "  1 =  a;b  \n"
                            "2=\"quoted\\value\"\n"
                            "0=second\n"
                            "empty=\n"
                            "[Other]\n"
                            "3=other\n"
                            "[sharefile]\n"
                            "3=later\n";
    // The first "0" wins over the later "second". The value starts with a semicolon, which must
    // not turn it into a comment.
    QTest::newRow("plain") << text << QByteArray("SHAREFILE") << QByteArray("0") << true
                           << QByteArray(";/srv/music;;;D");
    // Blanks are cut around the key and at both ends of the value; the semicolon inside is kept.
    QTest::newRow("blanks around")
        << text << QByteArray("SHAREFILE") << QByteArray("1") << true << QByteArray("a;b");
    QTest::newRow("raw: no unquoting or escapes")
        << text << QByteArray("SHAREFILE") << QByteArray("2") << true
        << QByteArray("\"quoted\\value\"");
    // The first [SHAREFILE] has no "3", so the search must go on to the later [sharefile], passing
    // over the "3" in [Other].
    QTest::newRow("second section of that name")
        << text << QByteArray("SHAREFILE") << QByteArray("3") << true << QByteArray("later");
    QTest::newRow("section case") << text << QByteArray("sharefile") << QByteArray("0") << true
                                  << QByteArray(";/srv/music;;;D");
    QTest::newRow("other section")
        << text << QByteArray("Other") << QByteArray("3") << true << QByteArray("other");
    // Present but empty differs from missing: the optional holds a value here and none in the rows
    // below.
    QTest::newRow("empty value") << text << QByteArray("SHAREFILE") << QByteArray("empty") << true
                                 << QByteArray();
    // A key above the first header belongs to no section, so asking in SHAREFILE must not find it.
    QTest::newRow("outside any section")
        << text << QByteArray("SHAREFILE") << QByteArray("top") << false << QByteArray();
    QTest::newRow("missing key") << text << QByteArray("SHAREFILE") << QByteArray("9") << false
                                 << QByteArray();
    QTest::newRow("missing section")
        << text << QByteArray("None") << QByteArray("0") << false << QByteArray();
    QTest::newRow("crlf") << QByteArray("[S]\r\n0=x;y\r\n") << QByteArray("S") << QByteArray("0")
                          << true << QByteArray("x;y");
    QTest::newRow("bom before header") << QByteArray("\xEF\xBB\xBF[S]\n0=v\n") << QByteArray("S")
                                       << QByteArray("0") << true << QByteArray("v");
    // Blanks inside the brackets do not belong to the name, and text after the closing bracket is
    // ignored.
    QTest::newRow("header with blanks") << QByteArray("  [ S ]  ; note\n0=v") << QByteArray("S")
                                        << QByteArray("0") << true << QByteArray("v");
    // Without its closing bracket the line opens no section, which leaves the key below it outside
    // any.
    QTest::newRow("unclosed header")
        << QByteArray("[S\n0=v\n") << QByteArray("S") << QByteArray("0") << false << QByteArray();
}

void tst_IniDocument::value()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QByteArray, section);
    QFETCH(QByteArray, key);
    QFETCH(bool, found);
    QFETCH(QByteArray, value);
    const auto result = IniDocument::fromBytes(bytes).value(section, key);
    QCOMPARE(result.has_value(), found);
    // Dereferencing an empty optional is undefined, so the value column counts only where a value
    // is expected.
    if (found)
        QCOMPARE(*result, value);
}

void tst_IniDocument::replaceKeys_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<Entries>("entries");
    QTest::addColumn<QByteArray>("after");
    const Entries two = {{"0", "a"}, {"1", "b"}};

    QTest::newRow("no file") << QByteArray() << two << QByteArray("[S]\n0=a\n1=b\n");
    // With nothing to write, no bare section header may be created.
    QTest::newRow("no file, nothing to write") << QByteArray() << Entries() << QByteArray();
    // New entries take the place of the first old key, between name and more, not the end of the
    // section. Key 2 has no successor and disappears.
    QTest::newRow("in place of the old keys")
        << QByteArray("[A]\nk=v\n\n[S]\nname=x\n0=old\n1=old\n2=old\nmore=y\n\n[B]\nz=1\n") << two
        << QByteArray("[A]\nk=v\n\n[S]\nname=x\n0=a\n1=b\nmore=y\n\n[B]\nz=1\n");
    // Without an old key to replace, entries go after the section's last filled line and before
    // the blank line that separates it from the next.
    QTest::newRow("section without the keys") << QByteArray("[S]\nname=x\n\n[B]\nz=1\n") << two
                                              << QByteArray("[S]\nname=x\n0=a\n1=b\n\n[B]\nz=1\n");
    QTest::newRow("empty section, no last newline")
        << QByteArray("[S]") << two << QByteArray("[S]\n0=a\n1=b\n");
    // The new lines take over the file's CRLF. The last line is ended first, then a blank line
    // sets off the new section.
    QTest::newRow("appended after other sections")
        << QByteArray("[A]\r\nk=v") << two << QByteArray("[A]\r\nk=v\r\n\r\n[S]\r\n0=a\r\n1=b\r\n");
    QTest::newRow("all removed") << QByteArray("[S]\n0=old\n1=old\nkeep=1\n") << Entries()
                                 << QByteArray("[S]\nkeep=1\n");
    // Everything new goes into the first matching section. The later [s] loses its key but keeps
    // its header, and the "0" in [B] is untouched.
    QTest::newRow("keys of a later section of that name removed")
        << QByteArray("[S]\n0=old\n[B]\n0=b\n[s]\n1=old\n") << two
        << QByteArray("[S]\n0=a\n1=b\n[B]\n0=b\n[s]\n");
    // Key 99 is the last one replaced and 100 is already outside the range. The entries land where
    // 99 stood, while the junk and the invalid bytes keep their places.
    QTest::newRow("other keys, comments and junk stay")
        << QByteArray("[S]\n; note\njunk\n99=old\n100=stays\n\xff\xfe\n") << two
        << QByteArray("[S]\n; note\njunk\n0=a\n1=b\n100=stays\n\xff\xfe\n");
    QTest::newRow("bom kept") << QByteArray("\xEF\xBB\xBF[S]\n0=old\n") << two
                              << QByteArray("\xEF\xBB\xBF[S]\n0=a\n1=b\n");
}

void tst_IniDocument::replaceKeys()
{
    QFETCH(QByteArray, before);
    QFETCH(Entries, entries);
    QFETCH(QByteArray, after);
    IniDocument doc = IniDocument::fromBytes(before);
    QList<QByteArray> keys;
    // The keys to clear are 0 to 99, whether the file has them or not. Clearing more than is
    // written removes leftovers when the new list is shorter than the old one.
    for (int i = 0; i < 100; ++i)
        keys << QByteArray::number(i);
    doc.replaceKeys("S", keys, entries);
    QCOMPARE(doc.toBytes(), after);
}

// An empty expected string means that no address is offered, either because the key is absent or
// because its value is not accepted.
void tst_IniDocument::updateAddress_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("offered");
    QTest::newRow("none") << QByteArray("[DESKTOP]\r\nCloseToTray=1\r\n") << QString();
    QTest::newRow("a web address")
        << QByteArray("[DESKTOP]\r\nUpdateAddress=https://files.example/corvina/\r\n")
        << QStringLiteral("https://files.example/corvina/");
    // Opened by the desktop: nothing but a web page.
    QTest::newRow("a local file") << QByteArray("[DESKTOP]\r\nUpdateAddress=file:///etc/passwd\r\n")
                                  << QString();
    QTest::newRow("a program's scheme")
        << QByteArray("[DESKTOP]\r\nUpdateAddress=javascript:alert(1)\r\n") << QString();
    // The scheme alone is not enough: an address without a host leads to no page.
    QTest::newRow("no host") << QByteArray("[DESKTOP]\r\nUpdateAddress=https://\r\n") << QString();
}

void tst_IniDocument::updateAddress()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, offered);
    QTemporaryDir dir;
    QFile ini(dir.filePath(QStringLiteral("Corvina.ini")));
    QVERIFY(ini.open(QIODevice::WriteOnly));
    ini.write(file);
    // Closing flushes the buffered bytes, so the loader, which opens the file by name, sees them
    // all.
    ini.close();
    QCOMPARE(loadDesktopSettings(ini.fileName()).updateAddress, offered);
    // Saving the other keys keeps it as it stands.
    QVERIFY(saveDesktopSettings({}, ini.fileName()));
    QCOMPARE(loadDesktopSettings(ini.fileName()).updateAddress, offered);
}

QTEST_GUILESS_MAIN(tst_IniDocument)
#include "tst_inidocument.moc"
