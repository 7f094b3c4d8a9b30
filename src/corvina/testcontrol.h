#pragma once

#include <QObject>

class QLocalServer;
class QLocalSocket;

namespace corvina {

class TMainForm;

// A line-based control socket for end-to-end tests, opened only when
// CORVINA_CONTROL_SOCKET names a path. It reads the program's state and
// runs its commands the way the user would.
class TestControl : public QObject
{
    Q_OBJECT
public:
    explicit TestControl(TMainForm &form, QObject *parent = nullptr);

private:
    void serve(QLocalSocket *socket);
    QString run(const QString &command);

    TMainForm &m_form;
    QLocalServer *m_server = nullptr;
};

} // namespace corvina
