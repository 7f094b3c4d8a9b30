#pragma once

#include <QFileDialog>

#include <functional>

namespace corvina {

// The folder-selection dialog of both programs. Beside choosing an existing
// folder, the user may type the path of one that does not exist yet: the
// dialog asks whether to create it (confirmCreate, with the path) and does.
class FolderDialog : public QFileDialog
{
    Q_OBJECT
public:
    using ConfirmCreate = std::function<bool(const QString &path)>;

    FolderDialog(QWidget *parent, const QString &title, const QString &start,
                 ConfirmCreate confirmCreate);

    // The chosen folder, without a trailing separator (but "/").
    QString chosenFolder() const { return m_chosen; }

    // What the dialog accepts: an existing folder, or a typed one that the
    // user agrees to create (and that could be created). Empty otherwise.
    static QString acceptFolder(const QString &typed, const QString &current,
                                const ConfirmCreate &confirmCreate);

public Q_SLOTS:
    void accept() override;

private:
    ConfirmCreate m_confirmCreate;
    QString m_chosen;
};

} // namespace corvina
