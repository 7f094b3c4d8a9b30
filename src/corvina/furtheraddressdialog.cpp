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
    setWindowTitle(uiText(u"추가 주소"));
    setModal(true);

    auto *intro = new QLabel(uiText(
        u"라우터 너머 다른 네트워크의 컴퓨터가 보이지 않으면 그 컴퓨터의 주소(예: 10.2.0.15)나 "
        u"네트워크(예: 10.2.0.0/16)를 넣으세요. 이 컴퓨터의 알림과 검색이 그곳으로도 갑니다. "
        u"네트워크로 보내려면 라우터가 그 네트워크의 방송을 전달해야 합니다."));
    intro->setWordWrap(true);
    LB_Address = new QListWidget;
    LB_Address->setObjectName(QStringLiteral("LB_Address"));
    LB_Address->setSelectionMode(QAbstractItemView::ExtendedSelection);
    E_Address = new QLineEdit;
    E_Address->setObjectName(QStringLiteral("E_Address"));
    E_Address->setPlaceholderText(uiText(u"주소 또는 네트워크"));
    E_Address->setStatusTip(uiText(u"예: 10.2.0.15 또는 10.2.0.0/16 (/16부터 /30까지)"));
    BB_Add = new QPushButton(uiText(u"추가"));
    BB_Add->setObjectName(QStringLiteral("BB_Add"));
    BB_Add->setAutoDefault(false);
    BB_Remove = new QPushButton(uiText(u"삭제"));
    BB_Remove->setObjectName(QStringLiteral("BB_Remove"));
    BB_Remove->setAutoDefault(false);
    L_Problem = new QLabel;
    L_Problem->setObjectName(QStringLiteral("L_Problem"));
    L_Problem->setTextFormat(Qt::PlainText);
    L_Problem->setWordWrap(true);
    L_Problem->setStyleSheet(QStringLiteral("color: #b00020"));
    auto *ok = new QPushButton(uiText(u"확인"));
    ok->setObjectName(QStringLiteral("BB_OK"));
    ok->setAutoDefault(false);
    auto *cancel = new QPushButton(uiText(u"취소"));
    cancel->setObjectName(QStringLiteral("BB_Cancel"));
    cancel->setAutoDefault(false);

    auto *entry = new QHBoxLayout;
    entry->addWidget(E_Address, 1);
    entry->addWidget(BB_Add);
    entry->addWidget(BB_Remove);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(intro);
    layout->addWidget(LB_Address, 1);
    layout->addLayout(entry);
    layout->addWidget(L_Problem);
    layout->addLayout(buttons);
    resize(460, 360);

    connect(BB_Add, &QPushButton::clicked, this, &FurtherAddressDialog::addEntered);
    connect(E_Address, &QLineEdit::returnPressed, this, &FurtherAddressDialog::addEntered);
    connect(BB_Remove, &QPushButton::clicked, this, &FurtherAddressDialog::removeSelected);
    connect(ok, &QPushButton::clicked, this, &FurtherAddressDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &FurtherAddressDialog::reject);
    showEntries();
    showHintsAsToolTips(this);
}

bool FurtherAddressDialog::addEntered()
{
    const FurtherAddressParse parsed = m_core.checkFurtherAddress(E_Address->text(), m_entries);
    if (!parsed.entry) {
        L_Problem->setText(parsed.error);
        return false;
    }
    m_entries.append(*parsed.entry);
    E_Address->clear();
    L_Problem->clear();
    showEntries();
    return true;
}

void FurtherAddressDialog::removeSelected()
{
    QList<int> rows;
    for (const QListWidgetItem *item : LB_Address->selectedItems())
        rows.append(LB_Address->row(item));
    std::sort(rows.begin(), rows.end(), std::greater<>());
    for (int row : rows)
        m_entries.removeAt(row);
    showEntries();
}

QString FurtherAddressDialog::problemText() const
{
    return L_Problem->text();
}

void FurtherAddressDialog::accept()
{
    // A line typed but not added yet is meant to be in the list.
    if (!E_Address->text().trimmed().isEmpty() && !addEntered())
        return;
    m_core.setFurtherAddresses(m_entries);
    QDialog::accept();
}

void FurtherAddressDialog::showEntries()
{
    LB_Address->clear();
    for (const FurtherAddress &entry : std::as_const(m_entries)) {
        QString line = entry.text();
        if (entry.isNetwork())
            line += uiText(u"  (방송 주소 ") + entry.target().toString() + u')';
        if (const QString unused = m_core.furtherAddressUnused(entry); !unused.isEmpty())
            line += uiText(u"  - 보내지 않음: ") + unused;
        LB_Address->addItem(line);
    }
}

} // namespace corvina
