#include "loopbackcoreoptions.h"
#include "sharefixture.h"
#include "testports.h"

#include "app/corvinacore.h"

#include <QTest>
#include <QUdpSocket>

using namespace corvina;

namespace {

quint16 testPort()
{
    return ::testPort(7919);
}

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// The registry inside the program's life: loaded during start-up once the
// address is known and before the sockets open, written after each change
// and at shutdown, never before it was loaded.
class tst_RegistryStartup : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void loadedAtStartAndSavedOnChange();
    void failedSocketsStillLoadAndKeepTheFile();
    void notLoadedMeansNeverWritten();

private:
    CoreOptions options() const;
    QString ini() const { return m_fx->path(QStringLiteral("program/Corvina.ini")); }

    std::unique_ptr<ShareFixture> m_fx;
    QByteArray m_before;
};

void tst_RegistryStartup::init()
{
    m_fx = std::make_unique<ShareFixture>();
    m_fx->file(QStringLiteral("docs/report.doc"), 10);
    m_fx->file(QStringLiteral("music/a.mp3"), 1);
    m_fx->file(QStringLiteral("docs/five.txt"), 5);
    m_before = QByteArray("[Other]\nkeep=1\n[SHAREFILE]\n0=") + QFile::encodeName(m_fx->path()) +
               "/docs/;report.doc;;weekly report;F\n1=;" + QFile::encodeName(m_fx->path()) +
               "/music;;;D\n";
    QFile file(m_fx->file(QStringLiteral("program/Corvina.ini")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(m_before);
}

CoreOptions tst_RegistryStartup::options() const
{
    CoreOptions o = loopbackCoreOptions(m_fx->path(), QHostAddress(QStringLiteral("127.0.0.3")),
                                        QStringLiteral("PC-R"), testPort(),
                                        {QHostAddress(QStringLiteral("127.0.0.3"))});
    return o;
}

void tst_RegistryStartup::loadedAtStartAndSavedOnChange()
{
    CorvinaCore core(options());
    core.resolvePaths();
    QCOMPARE(core.env().iniPath, ini());
    QCOMPARE(core.startUp(), CorvinaCore::StartupResult::Started);
    QCOMPARE(core.registry().count(), 2);
    QCOMPARE(core.registry().entry(0).comment, QStringLiteral("weekly report"));
    QVERIFY(core.registryStore().isLoaded());
    QCOMPARE(readAll(ini()), m_before);

    core.registry().addEntry(m_fx->path(QStringLiteral("docs/five.txt")), {}, {}, ShareKind::File);
    QVERIFY(readAll(ini()).endsWith(
        QByteArray("2=" + QFile::encodeName(m_fx->path()) + "/docs/;five.txt;;;F\n")));
    core.registry().removeRows({0});
    const QByteArray afterChange = readAll(ini());
    QVERIFY(!afterChange.contains("report.doc"));
    QVERIFY(afterChange.startsWith("[Other]\nkeep=1\n[SHAREFILE]\n0=;"));
    // The close saves too: the file written at the last change is gone (a
    // user's cleanup, a lost disk write), and the close writes it again.
    QVERIFY(QFile::remove(ini()));
    core.shutDown();
    QVERIFY(readAll(ini()).contains("[SHAREFILE]\n0=;"));
    QVERIFY(readAll(ini()).contains("five.txt"));
}

void tst_RegistryStartup::failedSocketsStillLoadAndKeepTheFile()
{
    QUdpSocket squatter;
    QVERIFY(squatter.bind(QHostAddress(QStringLiteral("127.0.0.3")), testPort()));
    CorvinaCore core(options());
    core.resolvePaths();
    QCOMPARE(core.startUp(), CorvinaCore::StartupResult::SocketsFailed);
    // The registry is loaded before the sockets are opened.
    QCOMPARE(core.registry().count(), 2);
    core.shutDown();
    QCOMPARE(readAll(ini()), m_before);
}

void tst_RegistryStartup::notLoadedMeansNeverWritten()
{
    {
        CorvinaCore core(options());
        core.resolvePaths();
        core.registry().addEntry(m_fx->path(QStringLiteral("docs/five.txt")), {}, {},
                                 ShareKind::File);
        core.shutDown();
    } // and the destructor shuts down again
    QCOMPARE(readAll(ini()), m_before);
}

QTEST_GUILESS_MAIN(tst_RegistryStartup)
#include "tst_registrystartup.moc"
