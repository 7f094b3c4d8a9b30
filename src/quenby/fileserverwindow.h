#pragma once

#include "fileserver.h"

#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <memory>
#include <optional>

class QLabel;
class QProgressBar;
class QPushButton;

namespace corvina {
class Prompter;
}

namespace quenby {

using corvina::Prompter;

class CopyAnimation;

// The file server's one window: who receives which file and how far it has
// come. The serving itself is FileServer's; this shows it and ends the
// program when it is over.
class FileServerWindow : public QWidget
{
    Q_OBJECT
public:
    // arguments: those after the program path. prompter: nullptr for
    // message boxes over this window.
    explicit FileServerWindow(const QStringList &arguments, Prompter *prompter = nullptr,
                              QWidget *parent = nullptr);
    ~FileServerWindow() override;

    FileServer &server() { return m_server; }

    void onStopClicked();

Q_SIGNALS:
    // The text of the last message box or failure caption, once per run.
    void finalMessage(const QString &text);

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void buildComponents();
    void buildWindow();
    void finishRun();
    void onFirstTick();
    void showProgress();
    void serverFinished(FileServer::End end, const QString &caption);
    void closeSoon();

    QStringList m_arguments;
    std::unique_ptr<Prompter> m_ownPrompter;
    Prompter *m_prompter;
    FileServer m_server;
    std::optional<ServerArguments> m_serving;
    QTimer m_progressRepaint;
    bool m_streamed = false;
    bool m_closing = false;

    CopyAnimation *copyAnimation = nullptr;
    QLabel *recipientLabel = nullptr;
    QLabel *fileNameLabel = nullptr;
    QProgressBar *progressBar = nullptr;
    QLabel *countLabel = nullptr;
    QPushButton *stopButton = nullptr;
    QTimer *m_firstTickTimer = nullptr;
};

} // namespace quenby
