#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace corvina {

class Prompter;

// "다운받기 확인": where the chosen file(s) go, under which name (one file
// only), and what to do with a file that is there already.
class DownloadConfirmDialog : public QDialog
{
    Q_OBJECT
public:
    DownloadConfirmDialog(Prompter &prompter, QWidget *parent = nullptr);

    // The one-file case: the owner, the remote path and the name to receive as.
    void setSingleFile(const QString &owner, const QString &remotePath, const QString &name);
    void setFolder(const QString &folder);

    // After OK: the folder without a trailing separator, the name, the mode.
    QString folder() const;
    QString fileName() const;
    bool overwrite() const;

    void onBrowseClicked();
    void onOkClicked();

protected:
    void showEvent(QShowEvent *event) override;

private:
    Prompter &m_prompter;
    QLabel *ownerLabel = nullptr;
    QLabel *sourceLabel = nullptr;
    QLineEdit *folderEdit = nullptr;
    QLineEdit *nameEdit = nullptr;
    QRadioButton *overwriteButton = nullptr;
    QRadioButton *resumeButton = nullptr;
    QPushButton *okButton = nullptr;
};

// One trailing separator less ("/" stays the root).
QString withoutTrailingSeparator(const QString &folder);

} // namespace corvina
