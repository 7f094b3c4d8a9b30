#include "downloads/filereceiver.h"
#include "testfiles.h"

#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

using namespace corvina;
using namespace Qt::StringLiterals;

// One transfer into a local file over loopback, against a server that sends
// what a file server would from the resume offset on.
class tst_FileReceiver : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void resume_data();
    void resume();
};

void tst_FileReceiver::resume_data()
{
    QTest::addColumn<int>("partBytes"); // what the local file holds when the transfer begins
    QTest::addColumn<int>("offset");    // where the request asked the owner to start
    QTest::addColumn<bool>("written");
    QTest::newRow("the part holds the offset") << 100 << 100 << true;
    // The part became shorter between the request and the grant: nothing is
    // written past its end, no hole before the new bytes.
    QTest::newRow("the part is shorter now") << 40 << 100 << false;
    QTest::newRow("the part is gone") << -1 << 100 << false;
}

void tst_FileReceiver::resume()
{
    QFETCH(int, partBytes);
    QFETCH(int, offset);
    QFETCH(bool, written);
    QTemporaryDir dir;
    const QString target = dir.filePath(u"part.bin"_s);
    const QByteArray whole = patternBytes(160, 3);
    if (partBytes >= 0)
        QVERIFY(writeFile(target, whole.left(partBytes)));
    QTcpServer server;
    QVERIFY(server.listen(QHostAddress::LocalHost));
    connect(&server, &QTcpServer::newConnection, this, [&] {
        QTcpSocket *c = server.nextPendingConnection();
        c->write(whole.mid(offset));
        c->disconnectFromHost();
    });
    FileReceiver receiver;
    QSignalSpy finished(&receiver, &FileReceiver::finished);
    receiver.start({QHostAddress::LocalHost, QHostAddress::LocalHost, server.serverPort(), target,
                    offset, whole.size()});
    QVERIFY(finished.wait(10000));
    const auto outcome = finished.first().first().value<FileReceiver::Outcome>();
    if (written) {
        QCOMPARE(outcome, FileReceiver::Outcome::Complete);
        QCOMPARE(fileBytes(target), whole);
    } else {
        QCOMPARE(outcome, FileReceiver::Outcome::CannotCreateFile);
        const QByteArray left = fileBytes(target);
        QVERIFY2(partBytes >= 0 ? left == whole.left(partBytes)
                                : left.isEmpty() || left == "(missing)",
                 left.constData());
    }
}

QTEST_GUILESS_MAIN(tst_FileReceiver)
#include "tst_filereceiver.moc"
