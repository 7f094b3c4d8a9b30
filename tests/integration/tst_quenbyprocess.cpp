#include "loopbackrequester.h"
#include "programidentity.h"
#include "testfiles.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

namespace {

constexpr int StartPatienceMs = 20000;
constexpr int TransferPatienceMs = 20000;

QStringList startArguments(quint16 port, const QString &path, qint64 size, qint64 offset,
                           const QString &name = QStringLiteral("kim"))
{
    return {QStringLiteral("127.0.0.1"),
            QString::number(port),
            name,
            path,
            QString::number(size),
            QString::number(offset),
            QString::fromLatin1(corvina::LaunchToken)};
}

// quenby as corvina starts it: an argument list, no shell, no screen.
void startQuenby(QProcess &process, const QStringList &arguments)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(QUENBY_PATH), arguments);
}

// The messages quenby wrote to stderr, without Qt's own notes.
QStringList messages(QProcess &process)
{
    const QString prefix = QStringLiteral("quenby: ");
    QStringList lines;
    const QStringList all = QString::fromUtf8(process.readAllStandardError()).split(u'\n');
    for (const QString &line : all) {
        if (line.startsWith(prefix))
            lines.append(line.mid(prefix.size()));
    }
    return lines;
}

// QProcess::waitForFinished() fails for a process that already ended.
bool waitUntilEnded(QProcess &process, int patienceMs)
{
    return QTest::qWaitFor([&process] { return process.state() == QProcess::NotRunning; },
                           patienceMs);
}

} // namespace

class tst_QuenbyProcess : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();

    void servesFile_data();
    void servesFile();
    void refusedStart_data();
    void refusedStart();
    void portInUse();
    void unseenRunLoadsNoWidgets();

private:
    QTemporaryDir m_folder;
};

void tst_QuenbyProcess::initTestCase()
{
    QVERIFY(m_folder.isValid());
}

void tst_QuenbyProcess::servesFile_data()
{
    QTest::addColumn<QString>("requesterName");
    QTest::addColumn<qint64>("offset");

    // Names that look like Qt's own options stay names.
    QTest::newRow("path with blanks") << "kim" << qint64(0);
    QTest::newRow("resumed") << "kim" << qint64(123457);
    QTest::newRow("name like -reverse") << "-reverse" << qint64(10);
    QTest::newRow("name like -platform") << "-platform" << qint64(0);
    QTest::newRow("name like -style") << "-style" << qint64(0);
}

void tst_QuenbyProcess::servesFile()
{
    QFETCH(QString, requesterName);
    QFETCH(qint64, offset);

    const QString path = m_folder.filePath(QStringLiteral("shared files/report (final).bin"));
    QVERIFY(QDir().mkpath(QFileInfo(path).path()));
    const QByteArray data = patternBytes(1000003, 47);
    QVERIFY(writeFile(path, data));
    const quint16 port = freePort();

    QProcess quenby;
    startQuenby(quenby, startArguments(port, path, data.size(), offset, requesterName));
    QVERIFY(quenby.waitForStarted());

    LoopbackRequester requester;
    QVERIFY(requester.connectWhenListening(port, StartPatienceMs));
    QTRY_VERIFY_WITH_TIMEOUT(requester.isClosed(), TransferPatienceMs);
    QVERIFY(requester.received() == data.mid(offset));

    QVERIFY(waitUntilEnded(quenby, TransferPatienceMs));
    QCOMPARE(quenby.exitStatus(), QProcess::NormalExit);
    QCOMPARE(quenby.exitCode(), 0);
    QCOMPARE(messages(quenby), QStringList());
}

void tst_QuenbyProcess::refusedStart_data()
{
    QTest::addColumn<QStringList>("arguments");

    const quint16 port = freePort();
    const QStringList good =
        startArguments(port, m_folder.filePath(QStringLiteral("x.bin")), 10, 0);
    QTest::newRow("six arguments") << good.mid(0, 6);
    QTest::newRow("eight arguments") << good + QStringList{QStringLiteral("8")};
    QStringList wrongToken = good;
    wrongToken.last() = QStringLiteral("qnb7x2");
    QTest::newRow("wrong token") << wrongToken;
}

// Without a window the refusal is told on stderr and the program ends; no
// socket was opened.
void tst_QuenbyProcess::refusedStart()
{
    QFETCH(QStringList, arguments);

    QProcess quenby;
    startQuenby(quenby, arguments);
    QVERIFY(quenby.waitForStarted());

    QStringList lines;
    QTRY_VERIFY_WITH_TIMEOUT((lines += messages(quenby), !lines.isEmpty()), StartPatienceMs);
    QCOMPARE(lines,
             QStringList{QString::fromUtf16(u"이 프로그램은 독립적으로 실행할 수 없습니다.")});
    QVERIFY(waitUntilEnded(quenby, StartPatienceMs));
    QCOMPARE(quenby.exitStatus(), QProcess::NormalExit);
    QCOMPARE(quenby.exitCode(), 2);
    QVERIFY(!isListening(quint16(arguments.at(1).toInt())));
}

void tst_QuenbyProcess::portInUse()
{
    const QString path = m_folder.filePath(QStringLiteral("busy.bin"));
    QVERIFY(writeFile(path, QByteArrayLiteral("busy")));
    QTcpServer holder;
    QVERIFY(holder.listen(QHostAddress::AnyIPv4, 0));

    QProcess quenby;
    startQuenby(quenby, startArguments(holder.serverPort(), path, 4, 0));
    QVERIFY(quenby.waitForStarted());
    QVERIFY(waitUntilEnded(quenby, StartPatienceMs));

    QCOMPARE(quenby.exitStatus(), QProcess::NormalExit);
    QCOMPARE(messages(quenby),
             QStringList{QString::fromUtf16(u"통신오류: 데이터 바인딩을 못했습니다.")});
}

// A run nobody can see serves without the widgets: neither they nor the
// graphics library are loaded while it waits for its requester.
void tst_QuenbyProcess::unseenRunLoadsNoWidgets()
{
    const QString path = m_folder.filePath(QStringLiteral("unseen.bin"));
    QVERIFY(writeFile(path, QByteArrayLiteral("unseen")));
    const quint16 port = freePort();
    QStringList arguments = startArguments(port, path, 6, 0);
    arguments[0] = QStringLiteral("127.0.0.2"); // the probe from 127.0.0.1 is not served
    QProcess quenby;
    startQuenby(quenby, arguments);
    QVERIFY(quenby.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(isListening(port), StartPatienceMs);
    QFile maps(QStringLiteral("/proc/%1/maps").arg(quenby.processId()));
    QVERIFY(maps.open(QIODevice::ReadOnly));
    const QByteArray mapped = maps.readAll();
    QVERIFY(mapped.contains("libQt6Network"));
    QVERIFY(!mapped.contains("libQt6Widgets"));
    QVERIFY(!mapped.contains("libQt6Gui"));
    quenby.kill();
    QVERIFY(waitUntilEnded(quenby, StartPatienceMs));
}

QTEST_MAIN(tst_QuenbyProcess)
#include "tst_quenbyprocess.moc"
