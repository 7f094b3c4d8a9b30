#include "messageboxprompter.h"

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>

namespace corvina {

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

QString MessageBoxPrompter::folder(const QString &dialogTitle)
{
    return QFileDialog::getExistingDirectory(m_parent, dialogTitle);
}

void MessageBoxPrompter::beep()
{
    QApplication::beep();
}

} // namespace corvina
