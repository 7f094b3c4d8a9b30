#include "pingwindow.h"

#include "common/asciitext.h"
#include "diagnostics/pingrun.h"
#include "prompter.h"
#include "viewhelpers.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace corvina {

PingWindow::PingWindow(std::unique_ptr<PingRun> run, const QString &name, const QString &address,
                       Prompter &prompter, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint),
      m_run(std::move(run)), m_address(trimBlanks(address)), m_prompter(prompter)
{
    setObjectName(QStringLiteral("pingWindow"));
    setWindowTitle(elidedPeerText(trimBlanks(name)) + u" (" + m_address + u") - PING");
    // The rest of the program stays usable while echoes are awaited.
    setModal(false);
    resize(407, 371);

    output = new QPlainTextEdit;
    output->setObjectName(QStringLiteral("output"));
    output->setReadOnly(true);
    output->setLineWrapMode(QPlainTextEdit::NoWrap);
    output->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    output->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    startButton = new QPushButton(tr("시작"));
    startButton->setObjectName(QStringLiteral("startButton"));
    startButton->setDefault(true);
    startButton->setStatusTip(tr("수신자의 PC에 Ping 또는 Trace Route 를 시작합니다"));
    stopButton = new QPushButton(tr("중지"));
    stopButton->setObjectName(QStringLiteral("stopButton"));
    stopButton->setAutoDefault(false);
    stopButton->setStatusTip(tr("Ping 또는 Trace Route 를 중지합니다"));
    closeButton = new QPushButton(tr("닫기"));
    closeButton->setObjectName(QStringLiteral("closeButton"));
    closeButton->setAutoDefault(false);
    closeButton->setStatusTip(tr("현재 화면을 닫습니다"));

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(startButton);
    buttons->addWidget(stopButton);
    buttons->addWidget(closeButton);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(output, 1);
    layout->addLayout(buttons);

    connect(startButton, &QPushButton::clicked, this, &PingWindow::onStartClicked);
    connect(stopButton, &QPushButton::clicked, m_run.get(), &PingRun::stop);
    connect(closeButton, &QPushButton::clicked, this, &PingWindow::reject);
    connect(m_run.get(), &PingRun::outputCleared, output, &QPlainTextEdit::clear);
    connect(m_run.get(), &PingRun::lineAdded, output, &QPlainTextEdit::appendPlainText);
    connect(m_run.get(), &PingRun::runningChanged, this, &PingWindow::runningChanged);
    showHintsAsToolTips(this);
    if (QScreen *screen = QApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

PingWindow::~PingWindow() = default;

void PingWindow::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!m_setUpDone)
        QMetaObject::invokeMethod(this, &PingWindow::setUpOnce, Qt::QueuedConnection);
}

// Once, when the window first shows: the echo facility, then a run.
void PingWindow::setUpOnce()
{
    if (m_setUpDone)
        return;
    m_setUpDone = true;
    QString failure;
    if (!m_run->setUp(&failure)) {
        startButton->setEnabled(false);
        stopButton->setEnabled(false);
        m_prompter.information(failure);
        return;
    }
    onStartClicked();
}

void PingWindow::onStartClicked()
{
    if (startButton->isEnabled())
        m_run->start(m_address);
}

void PingWindow::runningChanged(bool running)
{
    startButton->setEnabled(!running);
    if (!running && m_closeAsked)
        QMetaObject::invokeMethod(this, &QDialog::reject, Qt::QueuedConnection);
}

// Escape, the close box and "닫기": during a run the run is stopped first,
// and the window closes when it has ended.
void PingWindow::reject()
{
    if (m_run->isRunning()) {
        m_closeAsked = true;
        m_run->stop();
        return;
    }
    QDialog::reject();
}

void PingWindow::closeEvent(QCloseEvent *event)
{
    if (m_run->isRunning()) {
        m_closeAsked = true;
        m_run->stop();
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

} // namespace corvina
