#pragma once

#include <QDialog>

namespace corvina {

// The properties of a shared file or folder: name, location, kind, size,
// times, permissions and owner. Texts from the disk are shown as plain text.
class SharePropertiesDialog : public QDialog
{
    Q_OBJECT
public:
    explicit SharePropertiesDialog(const QString &path, QWidget *parent = nullptr);

    // The shown value of a row, by its caption; empty when there is none.
    QString value(const QString &caption) const;
};

} // namespace corvina
