#include "singleinstance.h"

#include <QLocalServer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using corvina::SingleInstance;

// One running corvina per user: a later start finds the running one and
// asks it to the front; a socket left behind by an ended program is taken
// over.
class tst_SingleInstance : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void laterStartAsksTheRunningOne();
    void socketLeftBehindIsTakenOver();
};

void tst_SingleInstance::laterStartAsksTheRunningOne()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("corvina.socket"));
    SingleInstance first(path);
    QVERIFY(!first.askRunningInstance()); // nobody runs yet
    QVERIFY(first.listen());
    QSignalSpy activated(&first, &SingleInstance::activated);

    SingleInstance second(path);
    QVERIFY(second.askRunningInstance());
    QTRY_COMPARE(activated.size(), 1);
}

void tst_SingleInstance::socketLeftBehindIsTakenOver()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("corvina.socket"));
    {
        // A program that ended without removing its socket file.
        QLocalServer ended;
        ended.setSocketOptions(QLocalServer::UserAccessOption);
        QVERIFY(ended.listen(path));
        ended.setMaxPendingConnections(0);
    }
    QFile::link(QStringLiteral("/nonexistent"), path); // whatever is left there
    SingleInstance next(path);
    QVERIFY(!next.askRunningInstance());
    QVERIFY(next.listen());
}

QTEST_MAIN(tst_SingleInstance)
#include "tst_singleinstance.moc"
