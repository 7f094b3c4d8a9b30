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
class TDownConfirmForm : public QDialog
{
    Q_OBJECT
public:
    TDownConfirmForm(Prompter &prompter, QWidget *parent = nullptr);

    // The one-file case: the owner, the remote path and the name to receive as.
    void setSingleFile(const QString &owner, const QString &remotePath, const QString &name);
    void setFolder(const QString &folder);

    // After OK: the folder without a trailing separator, the name, the mode.
    QString folder() const;
    QString fileName() const;
    bool overwrite() const;

    void B_FolderClick();
    void BB_OkClick();

protected:
    void showEvent(QShowEvent *event) override;

private:
    Prompter &m_prompter;
    QLabel *L_owner = nullptr;
    QLabel *L_spath = nullptr;
    QLineEdit *E_dpath = nullptr;
    QLineEdit *E_dfile = nullptr;
    QRadioButton *RB_overwrite = nullptr;
    QRadioButton *RB_resume = nullptr;
    QPushButton *BB_Ok = nullptr;
};

// One trailing separator less ("/" stays the root).
QString withoutTrailingSeparator(const QString &folder);

} // namespace corvina
