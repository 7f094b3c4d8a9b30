#include "singleinstance.h"

#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <atomic>

#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace corvina;
using namespace Qt::StringLiterals;

namespace {

// A listening local socket at path, made with plain system calls; -1 when
// that fails.
int listenAt(const QString &path)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray name = QFile::encodeName(path);
    if (fd < 0 || size_t(name.size()) >= sizeof address.sun_path)
        return -1;
    std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
    if (::bind(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0 ||
        ::listen(fd, 4) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

} // namespace

// One running corvina per user: a later start finds the running one and
// asks it to the front; a socket left behind by an ended program is taken
// over; nothing of another user is ever obeyed.
class tst_SingleInstance : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void laterStartAsksTheRunningOne_data();
    void laterStartAsksTheRunningOne();
    void socketLeftBehindIsTakenOver();
    void privateFolders_data();
    void privateFolders();
    void anotherUsersSocketIsNotObeyed();
    void fallbackFolderPutThereByAnotherUser();
    void twoStartsAtOnceLeaveOne();
};

void tst_SingleInstance::laterStartAsksTheRunningOne_data()
{
    QTest::addColumn<bool>("headless");
    QTest::newRow("a window runs") << false;
    QTest::newRow("a headless instance runs") << true;
}

// The running instance answers from a thread of its own, as another process
// would while this one waits for the answer.
void tst_SingleInstance::laterStartAsksTheRunningOne()
{
    QFETCH(bool, headless);
    QTemporaryDir dir;
    const QString path = dir.filePath(u"corvina.socket"_s);
    QThread runningThread;
    runningThread.start();
    QObject context;
    context.moveToThread(&runningThread);
    SingleInstance *first = nullptr;
    std::atomic<int> activations = 0;
    QMetaObject::invokeMethod(
        &context,
        [&] {
            first = new SingleInstance(path);
            if (first->askRunningInstance() == SingleInstance::Running::None) // nobody runs yet
                first->listen(headless ? SingleInstance::Kind::Headless
                                       : SingleInstance::Kind::Window);
            QObject::connect(first, &SingleInstance::activated, [&] { ++activations; });
        },
        Qt::BlockingQueuedConnection);

    SingleInstance second(path);
    if (headless) {
        QCOMPARE(second.askRunningInstance(), SingleInstance::Running::Headless);
        QCOMPARE(second.runningProcessId(), qint64(::getpid()));
    } else {
        QCOMPARE(second.askRunningInstance(), SingleInstance::Running::Window);
        QTRY_COMPARE(activations.load(), 1);
    }
    QMetaObject::invokeMethod(
        &context, [&] { delete first; }, Qt::BlockingQueuedConnection);
    // A headless instance has no window to bring forward.
    QCOMPARE(activations.load(), headless ? 0 : 1);
    runningThread.quit();
    runningThread.wait();
}

void tst_SingleInstance::socketLeftBehindIsTakenOver()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"corvina.socket"_s);
    // A program that ended without removing its socket file: the socket
    // is there, and nobody listens on it.
    const int ended = listenAt(path);
    QVERIFY(ended >= 0);
    ::close(ended);
    QVERIFY(QFileInfo(path).exists());
    SingleInstance next(path);
    QCOMPARE(next.askRunningInstance(), SingleInstance::Running::None);
    QVERIFY(next.listen(SingleInstance::Kind::Window));
}

void tst_SingleInstance::privateFolders_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("isPrivate");
    QTest::newRow("own, 0700") << u"own"_s << true;
    QTest::newRow("own, readable by the group") << u"0750"_s << false;
    QTest::newRow("own, open to all") << u"0777"_s << false;
    QTest::newRow("a link to a private folder") << u"link"_s << false;
    QTest::newRow("a file") << u"file"_s << false;
    QTest::newRow("missing") << u"missing"_s << false;
    QTest::newRow("another user's, 0700") << u"other"_s << false;
}

void tst_SingleInstance::privateFolders()
{
    QFETCH(QString, kind);
    QFETCH(bool, isPrivate);
    QTemporaryDir dir;
    const QString own = dir.filePath(u"own"_s);
    QVERIFY(QDir().mkdir(own));
    QVERIFY(::chmod(QFile::encodeName(own).constData(), 0700) == 0);
    QString path = own;
    if (kind == u"0750" || kind == u"0777") {
        QVERIFY(::chmod(QFile::encodeName(own).constData(), kind.toUInt(nullptr, 8)) == 0);
    } else if (kind == u"link") {
        path = dir.filePath(u"link"_s);
        QVERIFY(QFile::link(own, path));
    } else if (kind == u"file") {
        path = dir.filePath(u"file"_s);
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
    } else if (kind == u"missing") {
        path = dir.filePath(u"missing"_s);
    } else if (kind == u"other") {
        if (::geteuid() != 0)
            QSKIP("giving a folder to another user needs root");
        QVERIFY(::chown(QFile::encodeName(own).constData(), 65534, 65534) == 0);
    }
    QCOMPARE(isPrivateFolder(path), isPrivate);
}

// Another user listens where this user's instance would: it is not asked
// to the front, and this start runs.
void tst_SingleInstance::anotherUsersSocketIsNotObeyed()
{
    if (::geteuid() != 0)
        QSKIP("a listener of another user needs root");
    QTemporaryDir dir;
    QVERIFY(::chmod(QFile::encodeName(dir.path()).constData(), 0777) == 0);
    const QString path = dir.filePath(u"corvina.socket"_s);
    int ready[2];
    QVERIFY(::pipe(ready) == 0);
    const pid_t child = ::fork();
    QVERIFY(child >= 0);
    if (child == 0) {
        char ok = 0;
        if (::setgid(65534) == 0 && ::setuid(65534) == 0) {
            const int fd = listenAt(path);
            ok = fd >= 0 ? 1 : 0;
            [[maybe_unused]] const ssize_t w = ::write(ready[1], &ok, 1);
            for (int i = 0; ok && i < 50; ++i) { // accepts for up to 5 s
                const int connection = ::accept4(fd, nullptr, nullptr, SOCK_NONBLOCK);
                if (connection >= 0)
                    ::close(connection);
                ::usleep(100000);
            }
        } else {
            [[maybe_unused]] const ssize_t w = ::write(ready[1], &ok, 1);
        }
        ::_exit(0);
    }
    char ok = 0;
    QCOMPARE(::read(ready[0], &ok, 1), ssize_t(1));
    QCOMPARE(ok, char(1));
    SingleInstance mine(path);
    QCOMPARE(mine.askRunningInstance(), SingleInstance::Running::None);
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    ::close(ready[0]);
    ::close(ready[1]);
}

// Without a runtime folder the socket goes into a folder of the user's own
// in the temporary folder; one that someone else made first is never used.
void tst_SingleInstance::fallbackFolderPutThereByAnotherUser()
{
    QTemporaryDir temp;
    const QByteArray oldTemp = qgetenv("TMPDIR");
    const QByteArray oldRuntime = qgetenv("XDG_RUNTIME_DIR");
    qputenv("TMPDIR", QFile::encodeName(temp.path()));
    qunsetenv("XDG_RUNTIME_DIR");
    const QString fallback = temp.filePath(u"corvina-%1"_s.arg(::geteuid()));

    const QString made = SingleInstance::defaultSocketPath();
    QCOMPARE(made, fallback + u"/corvina.socket"_s);
    QVERIFY(isPrivateFolder(fallback));

    QVERIFY(QDir(fallback).removeRecursively());
    QVERIFY(QDir().mkdir(fallback));
    QVERIFY(::chmod(QFile::encodeName(fallback).constData(), 0777) == 0);
    QVERIFY(SingleInstance::defaultSocketPath().isEmpty());
    SingleInstance refused;
    QCOMPARE(refused.askRunningInstance(), SingleInstance::Running::None);
    QVERIFY(!refused.listen(SingleInstance::Kind::Window));

    if (oldTemp.isEmpty())
        qunsetenv("TMPDIR");
    else
        qputenv("TMPDIR", oldTemp);
    if (!oldRuntime.isEmpty())
        qputenv("XDG_RUNTIME_DIR", oldRuntime);
}

// Two starts at the same moment, each in a thread of its own with its own
// event loop, as two processes would be: exactly one takes the place, the
// other hears it, and a third start finds it answering on its socket.
void tst_SingleInstance::twoStartsAtOnceLeaveOne()
{
    for (int trial = 0; trial < 20; ++trial) {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"corvina.socket"_s);
        // A socket left behind makes the race harder: each would remove it.
        const int ended = listenAt(path);
        QVERIFY(ended >= 0);
        ::close(ended);
        QThread threads[2];
        QObject contexts[2];
        SingleInstance *instances[2] = {};
        std::atomic<int> ready = 0;
        std::atomic<bool> go = false;
        SingleInstance::Running outcomes[2] = {};
        for (int i = 0; i < 2; ++i) {
            threads[i].start();
            contexts[i].moveToThread(&threads[i]);
            QMetaObject::invokeMethod(&contexts[i], [&, i] {
                instances[i] = new SingleInstance(path);
                ++ready;
                while (!go.load()) {
                }
                outcomes[i] = instances[i]->claim(SingleInstance::Kind::Headless);
                ++ready;
            });
        }
        QTRY_COMPARE(ready.load(), 2);
        go = true;
        QTRY_COMPARE_WITH_TIMEOUT(ready.load(), 4, 10000);
        const int winners = int(outcomes[0] == SingleInstance::Running::None) +
                            int(outcomes[1] == SingleInstance::Running::None);
        QCOMPARE(winners, 1);
        const int loser = outcomes[0] == SingleInstance::Running::None ? 1 : 0;
        QCOMPARE(outcomes[loser], SingleInstance::Running::Headless);
        SingleInstance third(path);
        QCOMPARE(third.askRunningInstance(), SingleInstance::Running::Headless);
        QVERIFY(!third.listen(SingleInstance::Kind::Window));
        for (int i = 0; i < 2; ++i) {
            QMetaObject::invokeMethod(
                &contexts[i], [&, i] { delete instances[i]; }, Qt::BlockingQueuedConnection);
            threads[i].quit();
            threads[i].wait();
        }
        // Once the winner ended, the place is free again.
        SingleInstance next(path);
        QCOMPARE(next.claim(SingleInstance::Kind::Window), SingleInstance::Running::None);
    }
}

QTEST_MAIN(tst_SingleInstance)
#include "tst_singleinstance.moc"
