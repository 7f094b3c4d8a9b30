#include "folderdialog.h"

#include <QDir>
#include <QFileInfo>
#include <QLineEdit>

namespace corvina {

FolderDialog::FolderDialog(QWidget *parent, const QString &title, const QString &start,
                           ConfirmCreate confirmCreate)
    : QFileDialog(parent, title, start.isEmpty() ? QDir::homePath() : start),
      m_confirmCreate(std::move(confirmCreate))
{
    // Qt's own dialog: its line edit takes a typed path, and it has a
    // button that makes a new folder.
    setOption(QFileDialog::DontUseNativeDialog);
    setOption(QFileDialog::ShowDirsOnly);
    setFileMode(QFileDialog::Directory);
    setAcceptMode(QFileDialog::AcceptOpen);
}

QString FolderDialog::acceptFolder(const QString &typed, const QString &current,
                                   const ConfirmCreate &confirmCreate)
{
    const QString text = typed.trimmed();
    if (text.isEmpty())
        return QFileInfo(current).isDir() ? QDir::cleanPath(current) : QString();
    const QString path = QDir::cleanPath(QDir(current).absoluteFilePath(text));
    const QFileInfo info(path);
    if (info.isDir())
        return path;
    if (info.exists() || !confirmCreate || !confirmCreate(path))
        return {};
    return QDir().mkpath(path) ? path : QString();
}

void FolderDialog::accept()
{
    auto *edit = findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
    const QString typed = edit ? edit->text() : QString();
    m_chosen = acceptFolder(typed, directory().absolutePath(), m_confirmCreate);
    if (m_chosen.isEmpty())
        return; // stays open
    // The folder exists now: Qt's own checks pass.
    if (edit)
        edit->setText(m_chosen);
    QFileDialog::accept();
}

} // namespace corvina
