/*
 * Picks a language for a list of locales and checks that the pick shows in text for people and
 * nowhere else. One test hands lists straight to chooseUiLanguage; two start the built programs
 * under a made-up environment and judge exit codes and output. The last runs a CorvinaCore inside
 * the test process, once without a translator and once with the English one, and compares the
 * datagrams a bare UDP socket receives from each run.
 */
#include "app/corvinacore.h"
#include "loopbackcoreoptions.h"
#include "olderpeer.h"
#include "testports.h"
#include "uilanguage.h"

#include <QNetworkDatagram>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTranslator>
#include <QUdpSocket>

using namespace corvina;
using namespace Qt::StringLiterals;

// QTest keeps the values of a data column as metatypes, so addColumn and QFETCH need the enum
// registered; the macro has to stand at global scope, outside any namespace.
Q_DECLARE_METATYPE(corvina::UiLanguage)

namespace {

// The range holds the precomposed syllables, so a single one anywhere in a text is a match.
const QRegularExpression Hangul(u"[\uac00-\ud7a3]"_s);

struct Run
{
    // Stays -1 when the program did not start or finish in time, so a comparison with 0 or 2 fails
    // instead of passing by accident.
    int exitCode = -1;
    QString out;
    QString err;
};

// The real program from the build, as a user of that locale starts it.
Run run(const QString &program, const QStringList &arguments, const QStringList &locale)
{
    QProcess process;
    // Starts empty, not as a copy of the tester's environment: an inherited LANGUAGE or LC_ALL
    // would otherwise decide the outcome.
    QProcessEnvironment env;
    env.insert(u"PATH"_s, u"/usr/bin:/bin"_s);
    // In a build with AddressSanitizer a leak report would alter the exit code and stderr, and the
    // tests compare both.
    env.insert(u"ASAN_OPTIONS"_s, u"detect_leaks=0"_s);
    env.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
    // Cuts at the first '=' alone: "LANG=ko_KR.UTF-8" gives LANG and ko_KR.UTF-8, and a value with
    // a further '=' would stay whole.
    for (const QString &setting : locale)
        env.insert(setting.section(u'=', 0, 0), setting.section(u'=', 1));
    process.setProcessEnvironment(env);
    process.start(program, arguments);
    Run result;
    if (!process.waitForFinished(30000))
        return result;
    result.exitCode = process.exitCode();
    result.out = QString::fromUtf8(process.readAllStandardOutput());
    result.err = QString::fromUtf8(process.readAllStandardError());
    return result;
}

} // namespace

// The language the programs speak: chosen by the locale, Korean as the
// system wrote it, English for everyone else; the wire never changes.
class tst_UiLanguage : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void chosenByTheLocale_data();
    void chosenByTheLocale();
    void commandLine_data();
    void commandLine();
    void programHelp();
    void theWireStaysTheSame();
};

void tst_UiLanguage::chosenByTheLocale_data()
{
    QTest::addColumn<QStringList>("languages");
    QTest::addColumn<UiLanguage>("chosen");
    QTest::newRow("the C locale") << QStringList{u"C"_s} << UiLanguage::English;
    QTest::newRow("English") << QStringList{u"en-US"_s, u"en"_s} << UiLanguage::English;
    QTest::newRow("Korean") << QStringList{u"ko-KR"_s, u"ko"_s} << UiLanguage::Korean;
    QTest::newRow("German") << QStringList{u"de-DE"_s, u"de"_s} << UiLanguage::English;
    // French matches neither language, so the search moves on to the next entry instead of
    // settling for English at once.
    QTest::newRow("LANGUAGE: French, then Korean")
        << QStringList{u"fr"_s, u"fr-FR"_s, u"ko"_s, u"ko-KR"_s} << UiLanguage::Korean;
    QTest::newRow("LANGUAGE: English before Korean")
        << QStringList{u"en"_s, u"ko"_s} << UiLanguage::English;
    // Guards against comparing by prefix: "kok" begins with "ko" but is a language of its own.
    QTest::newRow("Konkani is not Korean")
        << QStringList{u"kok-IN"_s, u"kok"_s} << UiLanguage::English;
    QTest::newRow("nothing") << QStringList{} << UiLanguage::English;
}

void tst_UiLanguage::chosenByTheLocale()
{
    QFETCH(QStringList, languages);
    QFETCH(UiLanguage, chosen);
    QCOMPARE(chooseUiLanguage(languages), chosen);
}

void tst_UiLanguage::commandLine_data()
{
    QTest::addColumn<QStringList>("locale");
    QTest::addColumn<bool>("korean");
    QTest::newRow("C.UTF-8") << QStringList{u"LANG=C.UTF-8"_s} << false;
    QTest::newRow("en_US.UTF-8") << QStringList{u"LANG=en_US.UTF-8"_s} << false;
    QTest::newRow("ko_KR.UTF-8") << QStringList{u"LANG=ko_KR.UTF-8"_s} << true;
    QTest::newRow("LANGUAGE over LANG")
        << QStringList{u"LANG=ko_KR.UTF-8"_s, u"LANGUAGE=en"_s} << false;
}

// Its help and an error, in the locale's language; the tokens of a
// script's JSON stay as they are.
void tst_UiLanguage::commandLine()
{
    QFETCH(QStringList, locale);
    QFETCH(bool, korean);
    const Run help = run(QStringLiteral(CLI_PATH), {u"--help"_s}, locale);
    QCOMPARE(help.exitCode, 0);
    const Run error = run(QStringLiteral(CLI_PATH), {u"fetch"_s}, locale);
    QCOMPARE(error.exitCode, 2);
    // A known command with its path left out, so the usage line of get itself has to appear, not
    // the message for an unknown command.
    const Run usage = run(QStringLiteral(CLI_PATH), {u"get"_s, u"PC-ONE"_s}, locale);
    QCOMPARE(usage.exitCode, 2);
    if (korean) {
        QVERIFY2(help.out.startsWith(u"사용법: corvina-cli"_s), qPrintable(help.out));
        QCOMPARE(error.err.trimmed(), u"알 수 없는 명령입니다: fetch"_s);
        QVERIFY(usage.err.contains(u"get 컴퓨터 경로..."_s));
    } else {
        QVERIFY2(help.out.startsWith(u"Usage: corvina-cli"_s), qPrintable(help.out));
        // Searches the whole help, so one string left untranslated is enough to fail.
        QVERIFY2(!Hangul.match(help.out).hasMatch(), qPrintable(help.out));
        QCOMPARE(error.err.trimmed(), u"Unknown command: fetch"_s);
        QVERIFY2(usage.err.contains(u"get COMPUTER PATH..."_s), qPrintable(usage.err));
    }
    const Run getHelp = run(QStringLiteral(CLI_PATH), {u"help"_s, u"get"_s}, locale);
    QCOMPARE(getHelp.exitCode, 0);
    // Works both ways: Hangul has to be present under a Korean locale and absent under the others.
    QCOMPARE(Hangul.match(getHelp.out).hasMatch(), korean);
}

void tst_UiLanguage::programHelp()
{
    const Run english = run(QStringLiteral(CORVINA_PATH), {u"--help"_s}, {u"LANG=C.UTF-8"_s});
    QCOMPARE(english.exitCode, 0);
    QVERIFY2(english.out.contains(u"Runs without windows"_s), qPrintable(english.out));
    QVERIFY(!Hangul.match(english.out).hasMatch());
    const Run korean = run(QStringLiteral(CORVINA_PATH), {u"--help"_s}, {u"LANG=ko_KR.UTF-8"_s});
    QVERIFY2(korean.out.contains(u"창 없이 실행합니다"_s), qPrintable(korean.out));
}

// What travels (an announcement, a list answer) is the same bytes whatever
// language the program speaks.
void tst_UiLanguage::theWireStaysTheSame()
{
    QTemporaryDir dir;
    // Two loopback addresses let both sides bind the same port number on one machine.
    const QHostAddress a(u"127.0.0.2"_s);
    const QHostAddress b(u"127.0.0.3"_s);
    const quint16 port = testPort(4630);
    QVERIFY(QDir().mkpath(dir.filePath(u"share"_s)));
    QFile shared(dir.filePath(u"share/보고서.txt"_s));
    QVERIFY(shared.open(QIODevice::WriteOnly) && shared.write("x") == 1);
    shared.close();
    // Each call has its own root, socket and core, and leaving it destroys the last two, which
    // frees both addresses for the next call. A failed bind or start gives an empty list, caught
    // by the size check below.
    const auto capture = [&](const QString &root) {
        QList<QByteArray> got;
        QUdpSocket peer;
        // Bound before the core starts, or the announcement sent at the start could be lost.
        if (!peer.bind(b, port))
            return got;
        CorvinaCore core(loopbackCoreOptions(root, a, u"PC-A"_s, port, {b}));
        core.resolvePaths();
        if (core.startUp() != CorvinaCore::StartupResult::Started)
            return got;
        core.registry().addEntry(dir.filePath(u"share"_s), u"주간 자료"_s, {}, ShareKind::Folder);
        // What an older peer reads: the channel's offers it ignores.
        const auto next = [&] {
            QByteArray d;
            const bool came = QTest::qWaitFor(
                [&] {
                    while (peer.hasPendingDatagrams()) {
                        d = peer.receiveDatagram().data();
                        if (!isChannelOffer(d))
                            return true;
                    }
                    // Drops the offer read last, so it cannot pass for an answer. Datagrams behind
                    // the first accepted one stay queued for the next call.
                    d.clear();
                    return false;
                },
                5000);
            return came ? d : QByteArray();
        };
        got.append(next()); // the announcement at the start
        peer.writeDatagram("@_+L;", a, port);
        got.append(next()); // the list answer
        return got;
    };
    // The source strings are Korean, so with no translator installed the core speaks Korean.
    const QList<QByteArray> korean = capture(dir.filePath(u"ko"_s));
    QCOMPARE(korean.size(), 2);
    QVERIFY2(korean[0].startsWith("@_&#;@_&F;"), korean[0].constData());
    QVERIFY2(korean[1].startsWith("@_+G;"), korean[1].constData());

    QTranslator english;
    QVERIFY(english.load(u"corvina_en"_s, QStringLiteral(TRANSLATIONS_DIR)));
    QCoreApplication::installTranslator(&english);
    // Without this check a translator that does nothing would compare Korean with Korean, and the
    // test would prove nothing.
    QCOMPARE(QCoreApplication::translate("CommonTexts", "전체"), u"All"_s); // it speaks English
    const QList<QByteArray> inEnglish = capture(dir.filePath(u"en"_s));
    QCoreApplication::removeTranslator(&english);
    QCOMPARE(inEnglish, korean);
}

QTEST_GUILESS_MAIN(tst_UiLanguage)
#include "tst_uilanguage.moc"
