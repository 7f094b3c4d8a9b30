#pragma once

#include <QDialog>

#include <functional>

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
    // Several files: their owner (or how many computers own them), their
    // number and their total size (of those whose size is known).
    void setSeveralFiles(const QString &owners, int files, qint64 bytes);
    void setFolder(const QString &folder);
    // Tells whether the download list holds a part it wrote at a local
    // target: there the dialog proposes to resume, until the user chooses.
    void setPartCheck(std::function<bool(const QString &localTarget)> check);

    // After OK: the folder without a trailing separator, the name, the mode.
    QString folder() const;
    QString fileName() const;
    bool overwrite() const;

    void onBrowseClicked();
    void onOkClicked();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void proposeMode();

    Prompter &m_prompter;
    std::function<bool(const QString &)> m_partCheck;
    bool m_modeChosen = false;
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
