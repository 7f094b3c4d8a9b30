#pragma once

#include "platform/furtheraddresses.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace corvina {

class CorvinaCore;

// "추가 주소": edits the addresses and networks beyond this computer's own
// network that announcements and searches also go to. "확인" puts the list
// in effect at once and saves it.
class FurtherAddressDialog : public QDialog
{
    Q_OBJECT
public:
    explicit FurtherAddressDialog(CorvinaCore &core, QWidget *parent = nullptr);

    // Adds what the line holds; false (and the reason shown) when refused.
    bool addEntered();
    void removeSelected();
    const QList<FurtherAddress> &entries() const { return m_entries; }
    QString problemText() const;

    void accept() override;

private:
    void showEntries();

    CorvinaCore &m_core;
    QList<FurtherAddress> m_entries;
    QListWidget *addressList = nullptr;
    QLineEdit *addressEdit = nullptr;
    QPushButton *addButton = nullptr;
    QPushButton *removeButton = nullptr;
    QLabel *problemLabel = nullptr;
};

} // namespace corvina
