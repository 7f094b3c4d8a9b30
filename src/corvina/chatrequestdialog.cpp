#include "chatrequestdialog.h"

#include "viewhelpers.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace corvina {

ChatRequestDialog::ChatRequestDialog(QWidget *parent)
    : QDialog(parent,
              Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("chatRequestDialog"));
    setWindowTitle(tr("1:1 채팅 신청이 왔습니다"));
    titleLabel = new QLabel;
    titleLabel->setObjectName(QStringLiteral("titleLabel"));
    titleLabel->setTextFormat(Qt::PlainText); // a name another computer sent
    titleLabel->setAlignment(Qt::AlignCenter);
    auto *line2 = new QLabel(tr("1:1 채팅을 신청하셨습니다"));
    auto *line3 = new QLabel(tr("신청을 받으시겠습니까?"));
    for (QLabel *label : {line2, line3})
        label->setAlignment(Qt::AlignCenter);
    nameLabel = new QLabel(this);
    nameLabel->setObjectName(QStringLiteral("nameLabel"));
    nameLabel->setTextFormat(Qt::PlainText);
    nameLabel->hide();
    addressLabel = new QLabel(this);
    addressLabel->setTextFormat(Qt::PlainText);
    addressLabel->setObjectName(QStringLiteral("addressLabel"));
    addressLabel->hide();

    auto *acceptButton = new QPushButton(tr("예"));
    acceptButton->setObjectName(QStringLiteral("acceptButton"));
    acceptButton->setDefault(true);
    acceptButton->setStatusTip(tr("1:1 채팅을 시작합니다."));
    auto *refuseButton = new QPushButton(tr("아니오"));
    refuseButton->setObjectName(QStringLiteral("refuseButton"));
    refuseButton->setStatusTip(tr("1:1 채팅 신청을 거절합니다."));

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(acceptButton);
    buttons->addWidget(refuseButton);
    buttons->addStretch(1);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(titleLabel);
    layout->addWidget(line2);
    layout->addWidget(line3);
    layout->addLayout(buttons);

    connect(acceptButton, &QPushButton::clicked, this, &ChatRequestDialog::acceptClicked);
    connect(refuseButton, &QPushButton::clicked, this, &ChatRequestDialog::refuseClicked);
    // Escape rejects the dialog: that is "아니오".
    connect(this, &QDialog::rejected, this, &ChatRequestDialog::refuseClicked);
    showHintsAsToolTips(this);
}

void ChatRequestDialog::showRequester(const QString &name, const QString &address)
{
    titleLabel->setText(tr("%1(%2)님께서").arg(name, address));
    nameLabel->setText(name);
    addressLabel->setText(address);
}

void ChatRequestDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    raise();
    activateWindow();
}

} // namespace corvina
