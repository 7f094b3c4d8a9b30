#include "messageboxprompter.h"

#include "folderdialog.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>

namespace corvina {

namespace {

// The words of this file for the user, through the translation.
struct Texts
{
    Q_DECLARE_TR_FUNCTIONS(MessageBoxPrompter)
};

} // namespace

void MessageBoxPrompter::information(const QString &text)
{
    QMessageBox box(QMessageBox::Information, m_title, text, QMessageBox::Ok, m_parent);
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

bool MessageBoxPrompter::question(const QString &text)
{
    QMessageBox box(QMessageBox::Question, m_title, text, QMessageBox::Yes | QMessageBox::No,
                    m_parent);
    box.setTextFormat(Qt::PlainText);
    return box.exec() == QMessageBox::Yes;
}

std::optional<QString> MessageBoxPrompter::input(const QString &boxTitle, const QString &prompt,
                                                 const QString &initial, bool masked)
{
    QInputDialog dialog(m_parent);
    dialog.setWindowTitle(boxTitle);
    dialog.setLabelText(prompt);
    dialog.setTextValue(initial);
    dialog.setTextEchoMode(masked ? QLineEdit::Password : QLineEdit::Normal);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.textValue();
}

QStringList MessageBoxPrompter::openFiles(const QString &dialogTitle, const QString &folder)
{
    return QFileDialog::getOpenFileNames(m_parent, dialogTitle, folder);
}

QString MessageBoxPrompter::folder(const QString &dialogTitle, const QString &start)
{
    FolderDialog dialog(m_parent, dialogTitle, start, [this](const QString &path) {
        return question(Texts::tr("'%1' 폴더가 없습니다. 새로 만드시겠습니까?").arg(path));
    });
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return dialog.chosenFolder();
}

void MessageBoxPrompter::beep()
{
    QApplication::beep();
}

} // namespace corvina
