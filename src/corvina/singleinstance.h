#pragma once

#include <QObject>
#include <QString>

class QLocalServer;

namespace corvina {

// One running corvina per user: a later start asks the running one to come
// to the front and ends. The two meet on a local socket in the user's
// runtime folder.
class SingleInstance : public QObject
{
    Q_OBJECT
public:
    // socketPath: empty for the user's runtime folder.
    explicit SingleInstance(QString socketPath = QString(), QObject *parent = nullptr);

    // True when another instance runs; it was asked to come to the front.
    bool askRunningInstance();
    // Takes the place of the running instance for later starts.
    bool listen();
    QString socketPath() const { return m_path; }

Q_SIGNALS:
    // A later start asked this instance to come to the front.
    void activated();

private:
    QString m_path;
    QLocalServer *m_server = nullptr;
};

} // namespace corvina
