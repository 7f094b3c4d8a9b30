#include "messageboxprompter.h"

#include "fileservertitle.h"

#include <QMessageBox>

namespace quenby {

void MessageBoxPrompter::information(const QString &text)
{
    QMessageBox box(QMessageBox::Information, QString::fromUtf8(FileServerTitle), text,
                    QMessageBox::Ok, m_parent);
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

} // namespace quenby
