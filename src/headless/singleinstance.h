#pragma once

#include <QObject>
#include <QString>

class QLocalServer;

namespace corvina {

// One running corvina per user: a later start asks the running one to come
// to the front and ends. The running one answers with its kind ("window", or
// "headless" and its process id), so that a window started beside a
// headless instance can say why none shows. The two meet on a local socket in a folder that
// only the user can enter, and each checks that the other runs as the same
// user: no other local user can pose as the running instance.
class SingleInstance : public QObject
{
    Q_OBJECT
public:
    // socketPath: empty for the user's runtime folder ($XDG_RUNTIME_DIR),
    // else a folder of the user's own in the temporary folder. When
    // neither is private to the user, there is no socket: every start runs.
    explicit SingleInstance(QString socketPath = QString(), QObject *parent = nullptr);
    ~SingleInstance() override;

    enum class Kind { Window, Headless };
    enum class Running { None, Window, Headless };

    // Whether another instance of this user runs, and of which kind; one
    // with a window was asked to come to the front.
    Running askRunningInstance();
    // The process the running instance named in its answer, or 0.
    qint64 runningProcessId() const { return m_runningPid; }
    // Takes the place of the running instance for later starts; later
    // starts are told this instance's kind. The place is a lock held for
    // the life of this object: false when another instance holds it.
    bool listen(Kind kind);
    // Both in one: this instance takes the place (None), or the one that
    // holds it answers with its kind. Two starts at once leave exactly one
    // instance with its socket: the lock decides, and the one that lost
    // waits a moment for the winner's answer (an instance that holds the
    // place and never answers counts as a window).
    Running claim(Kind kind);
    QString socketPath() const { return m_path; }

    // The socket's folder when none is given, or empty when no private one
    // can be had.
    static QString defaultSocketPath();

Q_SIGNALS:
    // A later start asked this instance to come to the front.
    void activated();

private:
    bool takePlace();

    QString m_path;
    QLocalServer *m_server = nullptr;
    qint64 m_runningPid = 0;
    int m_lockFd = -1;
};

// A folder (not a link to one) owned by this user that nobody else may
// enter, read or write.
bool isPrivateFolder(const QString &path);
// The other end of a connected local socket runs as this user.
bool peerIsThisUser(qintptr socketDescriptor);

} // namespace corvina
