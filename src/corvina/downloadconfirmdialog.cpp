#include "downloadconfirmdialog.h"

#include "imagelists.h"
#include "pathshortener.h"
#include "prompter.h"
#include "userinterface.h"
#include "viewhelpers.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTextDocument>
#include <QVBoxLayout>

namespace corvina {

QString withoutTrailingSeparator(const QString &folder)
{
    return folder.size() > 1 && folder.endsWith(u'/') ? folder.chopped(1) : folder;
}

namespace {

QLabel *plainLabel(const QString &text, const char *name = nullptr)
{
    auto *label = new QLabel(text);
    label->setTextFormat(Qt::PlainText); // owner names and paths come from peers
    if (name)
        label->setObjectName(QLatin1StringView(name));
    return label;
}

} // namespace

DownloadConfirmDialog::DownloadConfirmDialog(Prompter &prompter, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      m_prompter(prompter)
{
    setObjectName(QStringLiteral("downloadConfirmDialog"));
    setWindowTitle(tr("다운받기 확인"));
    setModal(true);
    QFont fixed(fixedPitchFontFamily());
    fixed.setPixelSize(12);
    setFont(fixed);

    auto *iconLabel = new QLabel;
    iconLabel->setObjectName(QStringLiteral("iconLabel"));
    iconLabel->setPixmap(applicationIcon().pixmap(32, 32));
    auto *headingLabel =
        plainLabel(tr("선택한 파일(들)을 지정한 폴더에 다운로드 받습니다"), "headingLabel");

    ownerLabel = plainLabel(tr("<소유자>"), "ownerLabel");
    sourceLabel = plainLabel(tr("<선택한 파일>"), "sourceLabel");
    sourceLabel->setMinimumWidth(10);
    folderEdit = new QLineEdit;
    folderEdit->setObjectName(QStringLiteral("folderEdit"));
    folderEdit->setInputMethodHints(Qt::ImhPreferLatin);
    auto *browseButton = new QPushButton(tr("탐색..."));
    browseButton->setObjectName(QStringLiteral("browseButton"));
    browseButton->setAutoDefault(false);
    nameEdit = new QLineEdit(tr("<원본 파일명과 동일>"));
    nameEdit->setObjectName(QStringLiteral("nameEdit"));
    nameEdit->setEnabled(false);
    overwriteButton = new QRadioButton(tr("덮어쓰기"));
    overwriteButton->setObjectName(QStringLiteral("overwriteButton"));
    overwriteButton->setChecked(true);
    resumeButton = new QRadioButton(tr("이어받기"));
    resumeButton->setObjectName(QStringLiteral("resumeButton"));
    okButton = new QPushButton(tr("확인"));
    okButton->setObjectName(QStringLiteral("okButton"));
    okButton->setDefault(true);
    auto *closeButton = new QPushButton(tr("닫기"));
    closeButton->setObjectName(QStringLiteral("closeButton"));
    closeButton->setAutoDefault(false);

    auto *heading = new QHBoxLayout;
    heading->addWidget(iconLabel);
    heading->addWidget(headingLabel, 1);

    auto *grid = new QGridLayout;
    grid->addWidget(plainLabel(tr("소유자:"), "ownerCaption"), 0, 0);
    grid->addWidget(ownerLabel, 0, 1, 1, 2);
    grid->addWidget(plainLabel(tr("원본 파일:"), "sourceCaption"), 1, 0);
    grid->addWidget(sourceLabel, 1, 1, 1, 2);
    grid->addWidget(plainLabel(tr("받을 폴더:"), "folderCaption"), 2, 0);
    grid->addWidget(folderEdit, 2, 1);
    grid->addWidget(browseButton, 2, 2);
    grid->addWidget(plainLabel(tr("받을 이름:"), "nameCaption"), 3, 0);
    grid->addWidget(nameEdit, 3, 1, 1, 2);
    grid->setColumnStretch(1, 1);

    auto *mode = new QHBoxLayout;
    mode->addWidget(plainLabel(tr("받을 파일이 이미 있으면"), "modeCaption"));
    mode->addWidget(overwriteButton);
    mode->addWidget(resumeButton);
    mode->addStretch(1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(okButton);
    buttons->addWidget(closeButton);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(heading);
    layout->addLayout(grid);
    layout->addLayout(mode);
    layout->addStretch(1);
    layout->addLayout(buttons);

    connect(browseButton, &QPushButton::clicked, this, &DownloadConfirmDialog::onBrowseClicked);
    connect(okButton, &QPushButton::clicked, this, &DownloadConfirmDialog::onOkClicked);
    connect(closeButton, &QPushButton::clicked, this, &QDialog::reject);
    for (QRadioButton *button : {overwriteButton, resumeButton})
        connect(button, &QRadioButton::clicked, this, [this] { m_modeChosen = true; });
    for (QLineEdit *edit : {folderEdit, nameEdit})
        connect(edit, &QLineEdit::textChanged, this, &DownloadConfirmDialog::proposeMode);

    setFixedSize(418, 217);
    if (QScreen *screen = QApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    folderEdit->setFocus();
}

void DownloadConfirmDialog::setSingleFile(const QString &owner, const QString &remotePath,
                                          const QString &name)
{
    ownerLabel->setText(owner);
    sourceLabel->setText(shortenPath(remotePath, sourceLabel->fontMetrics(), 330));
    sourceLabel->setToolTip(Qt::convertFromPlainText(remotePath)); // a peer's text, never markup
    nameEdit->setEnabled(true);
    nameEdit->setText(name);
}

void DownloadConfirmDialog::setSeveralFiles(const QString &owners, int files, qint64 bytes)
{
    ownerLabel->setText(owners);
    sourceLabel->setText(tr("파일 %n개, 모두 %1", nullptr, files).arg(readableSize(bytes)));
    sourceLabel->setToolTip({});
}

void DownloadConfirmDialog::setFolder(const QString &folder)
{
    folderEdit->setText(folder);
}

void DownloadConfirmDialog::setPartCheck(std::function<bool(const QString &)> check)
{
    m_partCheck = std::move(check);
    proposeMode();
}

void DownloadConfirmDialog::proposeMode()
{
    if (!m_partCheck || m_modeChosen || !nameEdit->isEnabled())
        return;
    const bool part = m_partCheck(folder() + u'/' + fileName());
    (part ? resumeButton : overwriteButton)->setChecked(true);
}

QString DownloadConfirmDialog::folder() const
{
    return withoutTrailingSeparator(folderEdit->text());
}

QString DownloadConfirmDialog::fileName() const
{
    return nameEdit->text();
}

bool DownloadConfirmDialog::overwrite() const
{
    return overwriteButton->isChecked();
}

void DownloadConfirmDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    folderEdit->setText(withoutTrailingSeparator(folderEdit->text()));
    folderEdit->setFocus();
}

void DownloadConfirmDialog::onBrowseClicked()
{
    const QString chosen = m_prompter.folder(tr("받을 폴더를 선택하세요"), folderEdit->text());
    if (!chosen.isEmpty())
        folderEdit->setText(withoutTrailingSeparator(chosen));
}

void DownloadConfirmDialog::onOkClicked()
{
    // A relative folder would be taken from wherever the program runs, and
    // "." or ".." in it would make targets the queue refuses.
    const QString typed = folderEdit->text();
    if (!QDir::isAbsolutePath(typed) || !QFileInfo(QDir::cleanPath(typed)).isDir()) {
        m_prompter.information(tr("받을 폴더를 정확히 지정하세요"));
        folderEdit->setFocus();
        return;
    }
    if (nameEdit->isEnabled() && nameEdit->text().isEmpty()) {
        m_prompter.information(tr("받을 이름을 정확히 입력하세요"));
        nameEdit->setFocus();
        return;
    }
    folderEdit->setText(QDir::cleanPath(typed));
    accept();
}

} // namespace corvina
