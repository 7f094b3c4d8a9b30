/*
 * Checks how a path is cut down to a width in pixels: leading folders give way to "..." one after
 * another, and once none is left the file name itself is cut. Widths are measured with the
 * application's font, not fixed, so the tests hold for whichever font is installed.
 */
#include "pathshortener.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QTest>

using corvina::shortenPath;

class tst_PathShortener : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void shortens_data();
    void shortens();
    void tooNarrowForTheNameAlone();
};

void tst_PathShortener::shortens_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("expected");

    const QString path = QStringLiteral("/home/kimchulsoo/documents/reports/2024 budget.xlsx");
    QTest::newRow("fits as it is") << path << path;
    // Works as long as "..." is narrower than the "home" it replaces; otherwise the full path
    // would fit the width and come back unchanged.
    QTest::newRow("first folder replaced")
        << path << QStringLiteral("/.../kimchulsoo/documents/reports/2024 budget.xlsx");
    QTest::newRow("two folders replaced")
        << path << QStringLiteral("/.../documents/reports/2024 budget.xlsx");
    QTest::newRow("all folders replaced") << path << QStringLiteral("/.../2024 budget.xlsx");
    QTest::newRow("relative path keeps no root")
        << QStringLiteral("shared/music/album/track.mp3") << QStringLiteral(".../album/track.mp3");
    QTest::newRow("Korean names") << QString::fromUtf16(u"/home/철수/공유 폴더/보고서.hwp")
                                  << QString::fromUtf16(u"/.../공유 폴더/보고서.hwp");
    // A path of another computer keeps its drive.
    QTest::newRow("drive kept") << QStringLiteral("Z:\\home\\kim\\docs\\plan.txt")
                                << QStringLiteral("Z:\\...\\docs\\plan.txt");
}

// Each row's width is that of its expected text, so every step of the
// shortening is pinned down.
void tst_PathShortener::shortens()
{
    QFETCH(QString, path);
    QFETCH(QString, expected);

    const QFontMetrics metrics(QGuiApplication::font());
    const int width = metrics.horizontalAdvance(expected);
    // The width is exactly that of the expected text, so a text that just fits must be kept.
    QCOMPARE(shortenPath(path, metrics, width), expected);
    // One pixel less and the next step is due.
    const QString narrower = shortenPath(path, metrics, width - 1);
    QVERIFY(narrower != expected);
    // For the row with all folders replaced, the next step already cuts into the file name.
    QVERIFY(metrics.horizontalAdvance(narrower) <= width - 1);
}

void tst_PathShortener::tooNarrowForTheNameAlone()
{
    const QFontMetrics metrics(QGuiApplication::font());
    const QString path = QStringLiteral("/srv/share/an-extraordinarily-long-file-name.iso");
    // Room for "/.../" and the first letters of the name, so dropping folders is not enough.
    const int width = metrics.horizontalAdvance(QStringLiteral("/.../an-extra"));

    const QString shortened = shortenPath(path, metrics, width);
    QVERIFY(metrics.horizontalAdvance(shortened) <= width);
    QVERIFY(shortened.startsWith(u'/'));
    // The single ellipsis character marks the cut within the name, unlike the three dots that
    // stand for folders.
    QVERIFY(shortened.contains(QChar(0x2026)));
    QVERIFY(shortened.endsWith(QStringLiteral(".iso")));
}

QTEST_MAIN(tst_PathShortener)
#include "tst_pathshortener.moc"
