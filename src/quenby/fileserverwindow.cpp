#include "fileserverwindow.h"

#include "copyanimation.h"
#include "messageboxprompter.h"
#include "pathshortener.h"
#include "programidentity.h"
#include "servingstart.h"
#include "userinterface.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeySequence>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>

#include <algorithm>

namespace quenby {

namespace {

constexpr int ClientWidth = 316;
constexpr int ClientHeight = 170;
constexpr int TimerStartIntervalMs = 10;
// A few repaints a second are plenty for a person and cost the stream
// nothing.
constexpr int ProgressRepaintMs = 250;

QString kilobytes(qint64 bytes)
{
    return QString::number(bytes / 1024);
}

QFont gulimFont()
{
    QFont font(corvina::fixedPitchFontFamily());
    font.setPixelSize(12);
    return font;
}

} // namespace

FileServerWindow::FileServerWindow(const QStringList &arguments, Prompter *prompter,
                                   QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                          Qt::WindowCloseButtonHint),
      m_arguments(arguments),
      m_ownPrompter(prompter ? nullptr
                             : std::make_unique<corvina::MessageBoxPrompter>(
                                   QString::fromUtf8(corvina::FileServerTitle), this)),
      m_prompter(prompter ? prompter : m_ownPrompter.get())
{
    buildComponents();

    connect(&m_server, &FileServer::listening, copyAnimation, &CopyAnimation::start);
    connect(&m_server, &FileServer::streaming, this, [this] {
        m_streamed = true;
        m_progressRepaint.start();
    });
    connect(&m_server, &FileServer::finished, this, &FileServerWindow::serverFinished);
    m_progressRepaint.setInterval(ProgressRepaintMs);
    connect(&m_progressRepaint, &QTimer::timeout, this, &FileServerWindow::showProgress);

    buildWindow();
}

FileServerWindow::~FileServerWindow() = default;

void FileServerWindow::buildComponents()
{
    setObjectName(QStringLiteral("fileServerWindow"));
    setFixedSize(ClientWidth, ClientHeight);

    copyAnimation = new CopyAnimation(this);
    copyAnimation->setObjectName(QStringLiteral("copyAnimation"));
    copyAnimation->setGeometry(22, 2, 272, 60);

    recipientLabel = new QLabel(tr("받는사람"), this);
    recipientLabel->setObjectName(QStringLiteral("recipientLabel"));
    recipientLabel->setGeometry(8, 64, 300, 18);
    recipientLabel->setAlignment(Qt::AlignCenter);
    recipientLabel->setTextFormat(Qt::PlainText);
    recipientLabel->setFont(gulimFont());

    fileNameLabel = new QLabel(tr("전송중인 파일명"), this);
    fileNameLabel->setObjectName(QStringLiteral("fileNameLabel"));
    fileNameLabel->setGeometry(8, 84, 300, 16);
    fileNameLabel->setAlignment(Qt::AlignCenter);
    fileNameLabel->setTextFormat(Qt::PlainText);

    progressBar = new QProgressBar(this);
    progressBar->setObjectName(QStringLiteral("progressBar"));
    progressBar->setGeometry(8, 104, 300, 16);
    progressBar->setRange(0, 100);
    progressBar->setValue(0);
    progressBar->setTextVisible(false);

    countLabel = new QLabel(QStringLiteral("0/0 KB"), this);
    countLabel->setObjectName(QStringLiteral("countLabel"));
    countLabel->setGeometry(8, 122, 300, 16);
    countLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    countLabel->setTextFormat(Qt::PlainText);

    stopButton = new QPushButton(tr("중지(&C)"), this);
    stopButton->setObjectName(QStringLiteral("stopButton"));
    stopButton->setGeometry(118, 141, 80, 25);
    stopButton->setFont(gulimFont());
    // Ending a transfer is a deliberate click: the button never takes the
    // focus (Space, Enter) and its mnemonic is no shortcut.
    stopButton->setFocusPolicy(Qt::NoFocus);
    stopButton->setShortcut(QKeySequence());
    connect(stopButton, &QPushButton::clicked, this, &FileServerWindow::onStopClicked);

    m_firstTickTimer = new QTimer(this);
    m_firstTickTimer->setObjectName(QStringLiteral("firstTickTimer"));
    m_firstTickTimer->setInterval(TimerStartIntervalMs);
    m_firstTickTimer->setSingleShot(true);
    connect(m_firstTickTimer, &QTimer::timeout, this, &FileServerWindow::onFirstTick);
}

void FileServerWindow::buildWindow()
{
    const QString title = QString::fromUtf8(corvina::FileServerTitle);
    QCoreApplication::setApplicationName(title);
    setWindowTitle(title);
    // The owner is busy with something else: the window appears without
    // taking the focus, and never takes the keyboard.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setWindowFlag(Qt::WindowDoesNotAcceptFocus);
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    m_firstTickTimer->start();
}

void FileServerWindow::onFirstTick()
{
    m_firstTickTimer->stop();
    m_serving = startServing(m_server, m_arguments);
    if (!m_serving) {
        const QString text = startedByHandText();
        Q_EMIT finalMessage(text);
        m_prompter->information(text);
        closeSoon();
        return;
    }

    recipientLabel->setText(m_serving->requesterName + QStringLiteral(" (") +
                            m_serving->requesterIp + u')');
    fileNameLabel->setText(corvina::shortenPath(m_serving->filePath, fileNameLabel->fontMetrics(),
                                                fileNameLabel->contentsRect().width()));
    countLabel->setText(QStringLiteral("0/") + kilobytes(m_serving->fileSize) +
                        QStringLiteral(" KB"));
}

void FileServerWindow::showProgress()
{
    const qint64 size = m_serving ? m_serving->fileSize : 0;
    if (size <= 0)
        return;
    const qint64 sent = m_server.bytesSent();
    progressBar->setValue(int(std::min<qint64>(sent * 100 / size, 100)));
    countLabel->setText(kilobytes(sent) + u'/' + kilobytes(size) + QStringLiteral(" KB"));
}

void FileServerWindow::serverFinished(FileServer::End end, const QString &caption)
{
    m_progressRepaint.stop();
    if (m_streamed && end != FileServer::End::Failed) {
        showProgress();
        progressBar->setValue(100);
    }
    if (!caption.isEmpty()) {
        setWindowTitle(caption);
        Q_EMIT finalMessage(caption);
    }
    if (m_closing)
        return;
    // The last word must be on screen before the window goes.
    if (isVisible())
        repaint();
    closeSoon();
}

void FileServerWindow::closeSoon()
{
    QTimer::singleShot(0, this, &QWidget::close);
}

// Closing stops the serve wherever it is (finishRun).
void FileServerWindow::onStopClicked()
{
    close();
}

void FileServerWindow::closeEvent(QCloseEvent *event)
{
    finishRun();
    event->accept();
}

void FileServerWindow::finishRun()
{
    m_closing = true;
    m_firstTickTimer->stop();
    m_server.stop();
    m_progressRepaint.stop();
    copyAnimation->stop();
}

} // namespace quenby
