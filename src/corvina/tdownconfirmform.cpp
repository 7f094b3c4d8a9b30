/*
 * Asks where a download goes, under which name and what to do with an existing file. The
 * constructor leaves the form in its state for several files, with the name field disabled;
 * setSingleFile switches it to one file. Callers fill it before showing it and read folder,
 * fileName and overwrite after it was accepted, which BB_OkClick allows only once the input has
 * passed its checks.
 */
#include "tdownconfirmform.h"

#include "imagelists.h"
#include "pathshortener.h"
#include "prompter.h"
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

// Takes off one separator at most: "/data/in/" becomes "/data/in" and "/data//" becomes "/data/".
// The size check keeps "/" from turning into an empty text.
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

TDownConfirmForm::TDownConfirmForm(Prompter &prompter, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      m_prompter(prompter)
{
    setObjectName(QStringLiteral("DownConfirmForm"));
    setWindowTitle(uiText(u"다운받기 확인"));
    setModal(true);
    QFont fixed(uiText(u"굴림체"));
    fixed.setPixelSize(12);
    setFont(fixed);

    auto *Image1 = new QLabel;
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setPixmap(applicationIcon().pixmap(32, 32));
    auto *Label1 =
        plainLabel(uiText(u"선택한 파일(들)을 지정한 폴더에 다운로드 받습니다"), "Label1");

    L_owner = plainLabel(uiText(u"<소유자>"), "L_owner");
    L_spath = plainLabel(uiText(u"<선택한 파일>"), "L_spath");
    // An explicit small minimum replaces the label's own size hint, so a long path can't force the
    // grid wider than the fixed window.
    L_spath->setMinimumWidth(10);
    E_dpath = new QLineEdit;
    E_dpath->setObjectName(QStringLiteral("E_dpath"));
    E_dpath->setInputMethodHints(Qt::ImhPreferLatin);
    auto *B_Folder = new QPushButton(uiText(u"탐색..."));
    B_Folder->setObjectName(QStringLiteral("B_Folder"));
    // With autoDefault on, a focused button would take over the Enter key; this way Enter stays
    // with BB_Ok.
    B_Folder->setAutoDefault(false);
    // A placeholder, not a name. The disabled state is what tells BB_OkClick to skip the name
    // check.
    E_dfile = new QLineEdit(uiText(u"<원본 파일명과 동일>"));
    E_dfile->setObjectName(QStringLiteral("E_dfile"));
    E_dfile->setEnabled(false);
    RB_overwrite = new QRadioButton(uiText(u"덮어쓰기"));
    RB_overwrite->setObjectName(QStringLiteral("RB_overwrite"));
    RB_overwrite->setChecked(true);
    RB_resume = new QRadioButton(uiText(u"이어받기"));
    RB_resume->setObjectName(QStringLiteral("RB_resume"));
    BB_Ok = new QPushButton(uiText(u"확인"));
    BB_Ok->setObjectName(QStringLiteral("BB_Ok"));
    BB_Ok->setDefault(true);
    auto *BB_Cancel = new QPushButton(uiText(u"닫기"));
    BB_Cancel->setObjectName(QStringLiteral("BB_Cancel"));
    BB_Cancel->setAutoDefault(false);

    auto *heading = new QHBoxLayout;
    heading->addWidget(Image1);
    heading->addWidget(Label1, 1);

    auto *grid = new QGridLayout;
    grid->addWidget(plainLabel(uiText(u"소유자:"), "Label3"), 0, 0);
    grid->addWidget(L_owner, 0, 1, 1, 2);
    grid->addWidget(plainLabel(uiText(u"원본 파일:"), "Label2"), 1, 0);
    grid->addWidget(L_spath, 1, 1, 1, 2);
    grid->addWidget(plainLabel(uiText(u"받을 폴더:"), "Label4"), 2, 0);
    grid->addWidget(E_dpath, 2, 1);
    grid->addWidget(B_Folder, 2, 2);
    grid->addWidget(plainLabel(uiText(u"받을 이름:"), "Label5"), 3, 0);
    grid->addWidget(E_dfile, 3, 1, 1, 2);
    grid->setColumnStretch(1, 1);

    auto *mode = new QHBoxLayout;
    mode->addWidget(plainLabel(uiText(u"받을 파일이 이미 있으면"), "Label7"));
    mode->addWidget(RB_overwrite);
    mode->addWidget(RB_resume);
    mode->addStretch(1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(BB_Ok);
    buttons->addWidget(BB_Cancel);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(heading);
    layout->addLayout(grid);
    layout->addLayout(mode);
    layout->addStretch(1);
    layout->addLayout(buttons);

    connect(B_Folder, &QPushButton::clicked, this, &TDownConfirmForm::B_FolderClick);
    connect(BB_Ok, &QPushButton::clicked, this, &TDownConfirmForm::BB_OkClick);
    connect(BB_Cancel, &QPushButton::clicked, this, &QDialog::reject);

    // The size has to be fixed before centring, because rect() is used for the offset. At 418 by
    // 217 its centre is (208, 108), so a screen centre of (959, 519) puts the corner at (751,
    // 411).
    setFixedSize(418, 217);
    if (QScreen *screen = QApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    E_dpath->setFocus();
}

// Enabling the name field also makes BB_OkClick insist on a name. The label holds a shortened
// path, so the whole one is kept in the tooltip.
void TDownConfirmForm::setSingleFile(const QString &owner, const QString &remotePath,
                                     const QString &name)
{
    L_owner->setText(owner);
    L_spath->setText(shortenPath(remotePath, L_spath->fontMetrics(), 330));
    L_spath->setToolTip(Qt::convertFromPlainText(remotePath)); // a peer's text, never markup
    E_dfile->setEnabled(true);
    E_dfile->setText(name);
}

void TDownConfirmForm::setFolder(const QString &folder)
{
    E_dpath->setText(folder);
}

QString TDownConfirmForm::folder() const
{
    return withoutTrailingSeparator(E_dpath->text());
}

// Gives a real name only after setSingleFile; otherwise it returns the placeholder text, which
// must not be used as a file name.
QString TDownConfirmForm::fileName() const
{
    return E_dfile->text();
}

bool TDownConfirmForm::overwrite() const
{
    return RB_overwrite->isChecked();
}

void TDownConfirmForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // setFolder stores its text as given, so the separator is trimmed here, each time the form is
    // shown.
    E_dpath->setText(withoutTrailingSeparator(E_dpath->text()));
    E_dpath->setFocus();
}

void TDownConfirmForm::B_FolderClick()
{
    // An empty answer means that no folder was chosen, and the typed text stays.
    const QString chosen = m_prompter.folder(uiText(u"받을 폴더를 선택하세요"), E_dpath->text());
    if (!chosen.isEmpty())
        E_dpath->setText(withoutTrailingSeparator(chosen));
}

void TDownConfirmForm::BB_OkClick()
{
    // A relative folder would be taken from wherever the program runs, and
    // "." or ".." in it would make targets the queue refuses.
    const QString typed = E_dpath->text();
    // The absolute check looks at the text as typed, because cleaning doesn't make a relative path
    // absolute. The folder must already exist; it isn't created here.
    if (!QDir::isAbsolutePath(typed) || !QFileInfo(QDir::cleanPath(typed)).isDir()) {
        m_prompter.information(uiText(u"받을 폴더를 정확히 지정하세요"));
        E_dpath->setFocus();
        return;
    }
    if (E_dfile->isEnabled() && E_dfile->text().isEmpty()) {
        m_prompter.information(uiText(u"받을 이름을 정확히 입력하세요"));
        E_dfile->setFocus();
        return;
    }
    // Written back before accept so that folder() returns the cleaned path: "/data/x/../in" is
    // read as "/data/in".
    E_dpath->setText(QDir::cleanPath(typed));
    accept();
}

} // namespace corvina
