/*
 * Asks the user, in a dialog that stays on top, whether to accept a chat with a named peer.
 * showRequester fills in who is asking, and the answer leaves as acceptClicked or refuseClicked.
 * The buttons only emit these signals, so closing the dialog after a click is left to their
 * receiver.
 */
#include "trepchtform.h"

#include "viewhelpers.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace corvina {

// CustomizeWindowHint without a close button hint leaves the title bar with no close box.
TRepCht_Form::TRepCht_Form(QWidget *parent)
    : QDialog(parent,
              Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("RepCht_Form"));
    setWindowTitle(uiText(u"1:1 채팅 신청이 왔습니다"));
    L_title = new QLabel;
    L_title->setObjectName(QStringLiteral("L_title"));
    L_title->setTextFormat(Qt::PlainText); // a name another computer sent
    L_title->setAlignment(Qt::AlignCenter);
    auto *line2 = new QLabel(uiText(u"1:1 채팅을 신청하셨습니다"));
    auto *line3 = new QLabel(uiText(u"신청을 받으시겠습니까?"));
    for (QLabel *label : {line2, line3})
        label->setAlignment(Qt::AlignCenter);
    // L_name and L_ip keep the bare values apart from the title sentence. They are in no layout,
    // so the dialog must be given as their parent to own them.
    L_name = new QLabel(this);
    L_name->setObjectName(QStringLiteral("L_name"));
    L_name->setTextFormat(Qt::PlainText);
    L_name->hide();
    L_ip = new QLabel(this);
    L_ip->setTextFormat(Qt::PlainText);
    L_ip->setObjectName(QStringLiteral("L_ip"));
    L_ip->hide();

    auto *Button1 = new QPushButton(uiText(u"예"));
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setDefault(true);
    Button1->setStatusTip(uiText(u"1:1 채팅을 시작합니다."));
    auto *Button2 = new QPushButton(uiText(u"아니오"));
    Button2->setObjectName(QStringLiteral("Button2"));
    Button2->setStatusTip(uiText(u"1:1 채팅 신청을 거절합니다."));

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    buttons->addStretch(1);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(L_title);
    layout->addWidget(line2);
    layout->addWidget(line3);
    layout->addLayout(buttons);

    connect(Button1, &QPushButton::clicked, this, &TRepCht_Form::acceptClicked);
    // This does not reject the dialog. A receiver that answers by calling reject() gets
    // refuseClicked once more through the connection below.
    connect(Button2, &QPushButton::clicked, this, &TRepCht_Form::refuseClicked);
    // Escape rejects the dialog: that is "아니오".
    connect(this, &QDialog::rejected, this, &TRepCht_Form::refuseClicked);
    showHintsAsToolTips(this);
}

void TRepCht_Form::showRequester(const QString &name, const QString &address)
{
    // Name A and address B give "A(B)님께서", which the fixed line under it continues.
    L_title->setText(name + u'(' + address + uiText(u")님께서"));
    L_name->setText(name);
    L_ip->setText(address);
}

void TRepCht_Form::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    raise();
    activateWindow();
}

} // namespace corvina
