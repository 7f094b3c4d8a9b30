/*
 * Shows the output of a ping or trace run against one address in a modal dialog, and lets the user
 * start it, stop it and close the window. The dialog owns the run object: the buttons call into
 * it, and its signals bring back the lines, the clearing and the running state. The first show
 * queues a one-time set-up, followed at once by a run. Closing during a run only asks it to stop,
 * and the dialog closes when the run reports its end.
 */
#include "tpingform.h"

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

TPingForm::TPingForm(std::unique_ptr<PingRun> run, const QString &name, const QString &address,
                     Prompter &prompter, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint),
      m_run(std::move(run)), m_address(trimBlanks(address)), m_prompter(prompter)
{
    setObjectName(QStringLiteral("PingForm"));
    setWindowTitle(elidedPeerText(trimBlanks(name)) + u" (" + m_address + u") - PING");
    setModal(true);
    resize(407, 371);

    M_message = new QPlainTextEdit;
    M_message->setObjectName(QStringLiteral("M_message"));
    M_message->setReadOnly(true);
    M_message->setLineWrapMode(QPlainTextEdit::NoWrap);
    M_message->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    M_message->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    BB_run = new QPushButton(uiText(u"시작"));
    BB_run->setObjectName(QStringLiteral("BB_run"));
    BB_run->setDefault(true);
    BB_run->setStatusTip(uiText(u"수신자의 PC에 Ping 또는 Trace Route 를 시작합니다"));
    BB_stop = new QPushButton(uiText(u"중지"));
    BB_stop->setObjectName(QStringLiteral("BB_stop"));
    BB_stop->setAutoDefault(false);
    BB_stop->setStatusTip(uiText(u"Ping 또는 Trace Route 를 중지합니다"));
    BB_exit = new QPushButton(uiText(u"닫기"));
    BB_exit->setObjectName(QStringLiteral("BB_exit"));
    BB_exit->setAutoDefault(false);
    BB_exit->setStatusTip(uiText(u"현재 화면을 닫습니다"));

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(BB_run);
    buttons->addWidget(BB_stop);
    buttons->addWidget(BB_exit);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(M_message, 1);
    layout->addLayout(buttons);

    connect(BB_run, &QPushButton::clicked, this, &TPingForm::BB_runClick);
    connect(BB_stop, &QPushButton::clicked, m_run.get(), &PingRun::BB_stopClick);
    connect(BB_exit, &QPushButton::clicked, this, &TPingForm::reject);
    connect(m_run.get(), &PingRun::outputCleared, M_message, &QPlainTextEdit::clear);
    connect(m_run.get(), &PingRun::lineAdded, M_message, &QPlainTextEdit::appendPlainText);
    connect(m_run.get(), &PingRun::runningChanged, this, &TPingForm::runningChanged);
    showHintsAsToolTips(this);
    // Half the window's own size comes off the screen centre: at 407 by 371, rect().center() is
    // (203, 185).
    if (QScreen *screen = QApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

TPingForm::~TPingForm() = default;

void TPingForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Queued, so the show is finished before the set-up or its message starts. Two shows may queue
    // two calls; the flag in FormActivate drops the second.
    if (!m_setUpDone)
        QMetaObject::invokeMethod(this, &TPingForm::FormActivate, Qt::QueuedConnection);
}

// Once, when the window first shows: the echo facility, then a run.
void TPingForm::FormActivate()
{
    if (m_setUpDone)
        return;
    // Set before the attempt, so a failed set-up is not tried again on a later show.
    m_setUpDone = true;
    QString failure;
    if (!m_run->setUp(&failure)) {
        BB_run->setEnabled(false);
        BB_stop->setEnabled(false);
        m_prompter.information(failure);
        return;
    }
    BB_runClick();
}

void TPingForm::BB_runClick()
{
    // The button's state is the guard: it is disabled during a run and after a failed set-up,
    // which also covers the direct call from FormActivate.
    if (BB_run->isEnabled())
        m_run->BB_runClick(m_address);
}

void TPingForm::runningChanged(bool running)
{
    BB_run->setEnabled(!running);
    BB_exit->setEnabled(!running);
    // Queued, so the dialog closes after the run has finished emitting its signal. isRunning()
    // must be false by then, or reject() would only ask for another stop.
    if (!running && m_closeAsked)
        QMetaObject::invokeMethod(this, &QDialog::reject, Qt::QueuedConnection);
}

// Escape, the close box and "닫기": during a run the run is stopped first,
// and the window closes when it has ended.
void TPingForm::reject()
{
    if (m_run->isRunning()) {
        m_closeAsked = true;
        m_run->BB_stopClick();
        return;
    }
    QDialog::reject();
}

void TPingForm::closeEvent(QCloseEvent *event)
{
    // Ignoring the event keeps the window, and the run it owns, until runningChanged(false)
    // arrives.
    if (m_run->isRunning()) {
        m_closeAsked = true;
        m_run->BB_stopClick();
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

} // namespace corvina
