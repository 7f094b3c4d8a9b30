#include "tmarlowftpform.h"

#include "copyanimation.h"
#include "messageboxprompter.h"
#include "pathshortener.h"
#include "programidentity.h"

#include <QCloseEvent>
#include <QGuiApplication>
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
    QFont font(QString::fromUtf16(u"굴림체"));
    font.setPixelSize(12);
    return font;
}

} // namespace

TMarlowFTPForm::TMarlowFTPForm(const QStringList &arguments, Prompter *prompter, QWidget *parent)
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

    connect(&m_server, &FileServer::listening, Animate1, &CopyAnimation::start);
    connect(&m_server, &FileServer::streaming, this, [this] {
        m_streamed = true;
        m_progressRepaint.start();
    });
    connect(&m_server, &FileServer::finished, this, &TMarlowFTPForm::serverFinished);
    m_progressRepaint.setInterval(ProgressRepaintMs);
    connect(&m_progressRepaint, &QTimer::timeout, this, &TMarlowFTPForm::showProgress);

    FormCreate();
}

TMarlowFTPForm::~TMarlowFTPForm() = default;

void TMarlowFTPForm::buildComponents()
{
    setObjectName(QStringLiteral("MarlowFTPForm"));
    setFixedSize(ClientWidth, ClientHeight);

    Animate1 = new CopyAnimation(this);
    Animate1->setObjectName(QStringLiteral("Animate1"));
    Animate1->setGeometry(22, 2, 272, 60);

    L_RecvName = new QLabel(QString::fromUtf16(u"받는사람"), this);
    L_RecvName->setObjectName(QStringLiteral("L_RecvName"));
    L_RecvName->setGeometry(8, 64, 300, 18);
    L_RecvName->setAlignment(Qt::AlignCenter);
    L_RecvName->setTextFormat(Qt::PlainText);
    L_RecvName->setFont(gulimFont());

    L_FileName = new QLabel(QString::fromUtf16(u"전송중인 파일명"), this);
    L_FileName->setObjectName(QStringLiteral("L_FileName"));
    L_FileName->setGeometry(8, 84, 300, 16);
    L_FileName->setAlignment(Qt::AlignCenter);
    L_FileName->setTextFormat(Qt::PlainText);

    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setGeometry(8, 104, 300, 16);
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);
    ProgressBar1->setTextVisible(false);

    L_Count = new QLabel(QStringLiteral("0/0 KB"), this);
    L_Count->setObjectName(QStringLiteral("L_Count"));
    L_Count->setGeometry(8, 122, 300, 16);
    L_Count->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    L_Count->setTextFormat(Qt::PlainText);

    BB_Stop = new QPushButton(QString::fromUtf16(u"중지(&C)"), this);
    BB_Stop->setObjectName(QStringLiteral("BB_Stop"));
    BB_Stop->setGeometry(118, 141, 80, 25);
    BB_Stop->setFont(gulimFont());
    connect(BB_Stop, &QPushButton::clicked, this, &TMarlowFTPForm::BB_StopClick);

    Timer_start = new QTimer(this);
    Timer_start->setObjectName(QStringLiteral("Timer_start"));
    Timer_start->setInterval(TimerStartIntervalMs);
    Timer_start->setSingleShot(true);
    connect(Timer_start, &QTimer::timeout, this, &TMarlowFTPForm::Timer_startTimer);
}

void TMarlowFTPForm::FormCreate()
{
    const QString title = QString::fromUtf8(corvina::FileServerTitle);
    QCoreApplication::setApplicationName(title);
    setWindowTitle(title);
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    Timer_start->start();
}

void TMarlowFTPForm::Timer_startTimer()
{
    Timer_start->stop();
    m_serving = parseServerArguments(m_arguments);
    if (!m_serving) {
        const QString text = QString::fromUtf16(u"이 프로그램은 독립적으로 실행할 수 없습니다.");
        Q_EMIT finalMessage(text);
        m_prompter->information(text);
        closeSoon();
        return;
    }

    L_RecvName->setText(m_serving->requesterName + QStringLiteral(" (") + m_serving->requesterIp +
                        u')');
    L_FileName->setText(corvina::shortenPath(m_serving->filePath, L_FileName->fontMetrics(),
                                             L_FileName->contentsRect().width()));
    L_Count->setText(QStringLiteral("0/") + kilobytes(m_serving->fileSize) + QStringLiteral(" KB"));
    const QString approved = qEnvironmentVariable(corvina::ApprovedFileVariable);
    if (const auto identity = corvina::FileIdentity::fromText(approved))
        m_server.setApprovedFile(*identity);
    m_server.start(*m_serving);
}

void TMarlowFTPForm::showProgress()
{
    const qint64 size = m_serving ? m_serving->fileSize : 0;
    if (size <= 0)
        return;
    const qint64 sent = m_server.bytesSent();
    ProgressBar1->setValue(int(std::min<qint64>(sent * 100 / size, 100)));
    L_Count->setText(kilobytes(sent) + u'/' + kilobytes(size) + QStringLiteral(" KB"));
}

void TMarlowFTPForm::serverFinished(FileServer::End end, const QString &caption)
{
    m_progressRepaint.stop();
    if (m_streamed && end != FileServer::End::Failed) {
        showProgress();
        ProgressBar1->setValue(100);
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

void TMarlowFTPForm::closeSoon()
{
    QTimer::singleShot(0, this, &QWidget::close);
}

// Closing stops the serve wherever it is (FormCloseQuery).
void TMarlowFTPForm::BB_StopClick()
{
    close();
}

void TMarlowFTPForm::closeEvent(QCloseEvent *event)
{
    FormCloseQuery();
    event->accept();
}

void TMarlowFTPForm::FormCloseQuery()
{
    m_closing = true;
    Timer_start->stop();
    m_server.stop();
    m_progressRepaint.stop();
    Animate1->stop();
}

} // namespace quenby
