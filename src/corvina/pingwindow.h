#pragma once

#include <QDialog>

#include <memory>

class QPlainTextEdit;
class QPushButton;

namespace corvina {

class PingRun;
class Prompter;

// "<computer> (<address>) - PING": the output of the runs against one
// computer of the peer tree; the first run starts when the window opens.
class PingWindow : public QDialog
{
    Q_OBJECT
public:
    PingWindow(std::unique_ptr<PingRun> run, const QString &name, const QString &address,
               Prompter &prompter, QWidget *parent = nullptr);
    ~PingWindow() override;

    PingRun &run() { return *m_run; }
    void onStartClicked();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void reject() override;

private:
    void setUpOnce();
    void runningChanged(bool running);

    std::unique_ptr<PingRun> m_run;
    QString m_address;
    Prompter &m_prompter;
    QPlainTextEdit *output = nullptr;
    QPushButton *startButton = nullptr;
    QPushButton *stopButton = nullptr;
    QPushButton *closeButton = nullptr;
    bool m_setUpDone = false;
    bool m_closeAsked = false;
};

} // namespace corvina
