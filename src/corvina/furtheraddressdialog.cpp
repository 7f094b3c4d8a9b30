#include "furtheraddressdialog.h"

#include "app/corvinacore.h"
#include "viewhelpers.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>

namespace corvina {

FurtherAddressDialog::FurtherAddressDialog(CorvinaCore &core, QWidget *parent)
    : QDialog(parent), m_core(core), m_entries(core.furtherAddresses())
{
    setObjectName(QStringLiteral("FurtherAddressDialog"));
    setWindowTitle(tr("추가 주소"));
    setModal(true);

    auto *intro = new QLabel(
        tr("라우터 너머 다른 네트워크의 컴퓨터가 보이지 않으면 그 컴퓨터의 주소(예: 10.2.0.15)나 "
           "네트워크(예: 10.2.0.0/16)를 넣으세요. 이 컴퓨터의 알림과 검색이 그곳으로도 갑니다. "
           "네트워크로 보내려면 라우터가 그 네트워크의 방송을 전달해야 합니다."));
    intro->setWordWrap(true);
    addressList = new QListWidget;
    addressList->setObjectName(QStringLiteral("addressList"));
    addressList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    addressEdit = new QLineEdit;
    addressEdit->setObjectName(QStringLiteral("addressEdit"));
    addressEdit->setPlaceholderText(tr("주소 또는 네트워크"));
    addressEdit->setStatusTip(tr("예: 10.2.0.15 또는 10.2.0.0/16 (/16부터 /30까지)"));
    addButton = new QPushButton(tr("추가"));
    addButton->setObjectName(QStringLiteral("addButton"));
    addButton->setAutoDefault(false);
    removeButton = new QPushButton(tr("삭제"));
    removeButton->setObjectName(QStringLiteral("removeButton"));
    removeButton->setAutoDefault(false);
    problemLabel = new QLabel;
    problemLabel->setObjectName(QStringLiteral("problemLabel"));
    problemLabel->setTextFormat(Qt::PlainText);
    problemLabel->setWordWrap(true);
    problemLabel->setStyleSheet(QStringLiteral("color: #b00020"));
    auto *ok = new QPushButton(tr("확인"));
    ok->setObjectName(QStringLiteral("okButton"));
    ok->setAutoDefault(false);
    auto *cancel = new QPushButton(tr("취소"));
    cancel->setObjectName(QStringLiteral("closeButton"));
    cancel->setAutoDefault(false);

    auto *entry = new QHBoxLayout;
    entry->addWidget(addressEdit, 1);
    entry->addWidget(addButton);
    entry->addWidget(removeButton);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(intro);
    layout->addWidget(addressList, 1);
    layout->addLayout(entry);
    layout->addWidget(problemLabel);
    layout->addLayout(buttons);
    resize(460, 360);

    connect(addButton, &QPushButton::clicked, this, &FurtherAddressDialog::addEntered);
    connect(addressEdit, &QLineEdit::returnPressed, this, &FurtherAddressDialog::addEntered);
    connect(removeButton, &QPushButton::clicked, this, &FurtherAddressDialog::removeSelected);
    connect(ok, &QPushButton::clicked, this, &FurtherAddressDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &FurtherAddressDialog::reject);
    showEntries();
    showHintsAsToolTips(this);
}

bool FurtherAddressDialog::addEntered()
{
    const FurtherAddressParse parsed = m_core.checkFurtherAddress(addressEdit->text(), m_entries);
    if (!parsed.entry) {
        problemLabel->setText(parsed.error);
        return false;
    }
    m_entries.append(*parsed.entry);
    addressEdit->clear();
    problemLabel->clear();
    showEntries();
    return true;
}

void FurtherAddressDialog::removeSelected()
{
    QList<int> rows;
    for (const QListWidgetItem *item : addressList->selectedItems())
        rows.append(addressList->row(item));
    std::sort(rows.begin(), rows.end(), std::greater<>());
    for (int row : rows)
        m_entries.removeAt(row);
    showEntries();
}

QString FurtherAddressDialog::problemText() const
{
    return problemLabel->text();
}

void FurtherAddressDialog::accept()
{
    // A line typed but not added yet is meant to be in the list.
    if (!addressEdit->text().trimmed().isEmpty() && !addEntered())
        return;
    m_core.setFurtherAddresses(m_entries);
    QDialog::accept();
}

void FurtherAddressDialog::showEntries()
{
    addressList->clear();
    for (const FurtherAddress &entry : std::as_const(m_entries)) {
        QString line = entry.text();
        if (entry.isNetwork())
            line += tr("  (방송 주소 %1)").arg(entry.target().toString());
        if (const QString unused = m_core.furtherAddressUnused(entry); !unused.isEmpty())
            line += tr("  - 보내지 않음: %1").arg(unused);
        addressList->addItem(line);
    }
}

} // namespace corvina
