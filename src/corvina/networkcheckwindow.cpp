#include "networkcheckwindow.h"
#include "diagnostics/networkchecktexts.h"

#include "app/corvinacore.h"
#include "furtheraddressdialog.h"
#include "userinterface.h"
#include "viewhelpers.h"

#include <QColor>
#include <QComboBox>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QFormLayout>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextDocument>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace corvina {

namespace {

// The words of this file for the user, through the translation.
struct Texts
{
    Q_DECLARE_TR_FUNCTIONS(NetworkCheckWindowTexts)
};

QLabel *valueLabel(const char *name)
{
    auto *label = new QLabel;
    label->setObjectName(QString::fromLatin1(name));
    label->setTextFormat(Qt::PlainText);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    label->setWordWrap(true);
    return label;
}

QColor verdictColour(CheckResult::Verdict verdict)
{
    switch (verdict) {
    case CheckResult::Verdict::Good:
        return QColor(0x1b, 0x7f, 0x3b);
    case CheckResult::Verdict::Warning:
        return QColor(0xa0, 0x6a, 0x00);
    case CheckResult::Verdict::Bad:
        break;
    }
    return QColor(0xb0, 0x00, 0x20);
}

QString secondsAgo(qint64 ms)
{
    return Texts::tr("%1초 전").arg(qMax<qint64>(0, ms) / 1000);
}

} // namespace

NetworkCheckWindow::NetworkCheckWindow(CorvinaCore &core, QWidget *parent)
    : QDialog(parent), m_core(core)
{
    setObjectName(QStringLiteral("NetworkCheckWindow"));
    setWindowTitle(tr("네트워크 점검"));

    auto *self = new QGroupBox(tr("이 컴퓨터"));
    auto *form = new QFormLayout(self);
    localIpLabel = valueLabel("localIpLabel");
    interfaceLabel = valueLabel("interfaceLabel");
    networkLabel = valueLabel("networkLabel");
    broadcastLabel = valueLabel("broadcastLabel");
    furtherLabel = valueLabel("furtherLabel");
    form->addRow(tr("IP 주소"), localIpLabel);
    form->addRow(tr("네트워크 카드"), interfaceLabel);
    form->addRow(tr("네트워크"), networkLabel);
    form->addRow(tr("방송 주소"), broadcastLabel);
    form->addRow(tr("추가 주소"), furtherLabel);

    checkList = new QTreeWidget;
    checkList->setObjectName(QStringLiteral("checkList"));
    checkList->setRootIsDecorated(false);
    checkList->setWordWrap(true);
    checkList->setHeaderLabels({tr("점검"), tr("결과"), tr("내용"), tr("할 일")});
    checkList->header()->setSectionResizeMode(QHeaderView::Interactive);
    m_receiveRow = checkRow(NetworkCheckTexts::receivingCheck());
    m_portRow = checkRow(NetworkCheckTexts::fileServerPortsCheck());
    m_bufferRow = checkRow(NetworkCheckTexts::receiveBufferCheck());
    // Wide enough for the names of the checks and the verdicts in any
    // language (English ones are longer than Korean ones).
    const QFontMetrics metrics(checkList->font());
    int verdictWidth = 0;
    for (const auto verdict :
         {CheckResult::Verdict::Good, CheckResult::Verdict::Warning, CheckResult::Verdict::Bad})
        verdictWidth =
            qMax(verdictWidth, metrics.horizontalAdvance(NetworkCheckTexts::verdict(verdict)));
    checkList->resizeColumnToContents(0);
    checkList->setColumnWidth(0, qMax(150, checkList->columnWidth(0) + 12));
    checkList->setColumnWidth(1, qMax(50, verdictWidth + 16));
    checkList->setColumnWidth(2, 330);

    detailLabel = new QLabel;
    detailLabel->setObjectName(QStringLiteral("detailLabel"));
    detailLabel->setTextFormat(Qt::PlainText);
    detailLabel->setWordWrap(true);
    detailLabel->setFont(pathFont(detailLabel->font())); // addresses with their dots
    detailLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    detailLabel->setMinimumHeight(detailLabel->fontMetrics().lineSpacing() * 4);
    detailLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    detailLabel->setFrameShape(QFrame::StyledPanel);
    connect(checkList, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem *row) { showDetail(row); });

    probeCombo = new QComboBox;
    probeCombo->setObjectName(QStringLiteral("probeCombo"));
    probeCombo->setEditable(true);
    probeCombo->setInsertPolicy(QComboBox::NoInsert);
    probeCombo->lineEdit()->setPlaceholderText(tr("점검할 컴퓨터의 주소"));
    probeCombo->setStatusTip(tr("주소를 넣거나 최근에 들린 컴퓨터를 고르세요. 그 컴퓨터에만 "
                                "공개 파일 목록 요청을 보내 답이 오는지 봅니다."));
    probeButton = new QPushButton(tr("컴퓨터 점검"));
    probeButton->setObjectName(QStringLiteral("probeButton"));
    probeButton->setAutoDefault(false);
    auto *probe = new QHBoxLayout;
    probe->addWidget(probeCombo, 1);
    probe->addWidget(probeButton);

    heardList = new QTreeWidget;
    heardList->setObjectName(QStringLiteral("heardList"));
    heardList->setRootIsDecorated(false);
    heardList->setHeaderLabels(
        {tr("주소"), tr("컴퓨터"), tr("작업 그룹"), tr("마지막으로 들린 때"), tr("받은 메시지")});
    auto *heard = new QGroupBox;
    m_heardBox = heard;
    auto *heardLayout = new QVBoxLayout(heard);
    heardLayout->addWidget(heardList);

    auto *recheck = new QPushButton(tr("다시 점검"));
    recheck->setObjectName(QStringLiteral("recheckButton"));
    recheck->setAutoDefault(false);
    auto *further = new QPushButton(tr("추가 주소..."));
    further->setObjectName(QStringLiteral("furtherAddressesButton"));
    further->setAutoDefault(false);
    auto *close = new QPushButton(tr("닫기"));
    close->setObjectName(QStringLiteral("closeButton"));
    close->setAutoDefault(false);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(recheck);
    buttons->addWidget(further);
    buttons->addStretch(1);
    buttons->addWidget(close);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(self);
    layout->addWidget(checkList, 2);
    layout->addWidget(detailLabel);
    layout->addLayout(probe);
    layout->addWidget(heard, 1);
    layout->addLayout(buttons);
    resize(760, 560);

    NetworkCheck &check = m_core.networkCheck();
    connect(&check, &NetworkCheck::receivingChecked, this,
            [this](const CheckResult &result) { showResult(m_receiveRow, result); });
    connect(&check, &NetworkCheck::probeFinished, this,
            [this](quint64 id, const QString &address, const CheckResult &result) {
                if (id != m_probeId)
                    return; // another caller's probe
                showResult(checkRow(NetworkCheckTexts::computerCheck(address)), result);
                probeButton->setEnabled(true);
                showHeard();
            });
    connect(recheck, &QPushButton::clicked, this, &NetworkCheckWindow::onRecheckClicked);
    connect(probeButton, &QPushButton::clicked, this, &NetworkCheckWindow::onProbeClicked);
    connect(probeCombo->lineEdit(), &QLineEdit::returnPressed, this,
            &NetworkCheckWindow::onProbeClicked);
    connect(further, &QPushButton::clicked, this, &NetworkCheckWindow::onFurtherAddressesClicked);
    connect(close, &QPushButton::clicked, this, &QDialog::close);
    showHeard();
    showHintsAsToolTips(this);
}

QTreeWidgetItem *NetworkCheckWindow::checkRow(const QString &name)
{
    const QList<QTreeWidgetItem *> found = checkList->findItems(name, Qt::MatchExactly, 0);
    if (!found.isEmpty())
        return found.first();
    return new QTreeWidgetItem(checkList, {name});
}

void NetworkCheckWindow::showResult(QTreeWidgetItem *row, const CheckResult &result)
{
    row->setText(1, verdictText(result.verdict));
    row->setForeground(1, verdictColour(result.verdict));
    row->setText(2, result.finding);
    row->setToolTip(2, Qt::convertFromPlainText(result.finding)); // may hold what was typed
    row->setText(3, result.advice);
    row->setToolTip(3, Qt::convertFromPlainText(result.advice));
    checkList->setCurrentItem(row);
    showDetail(row);
}

void NetworkCheckWindow::showDetail(QTreeWidgetItem *row)
{
    if (!row) {
        detailLabel->clear();
        return;
    }
    QString text = row->text(0) + u": " + row->text(1) + u'\n' + row->text(2);
    if (!row->text(3).isEmpty())
        text += u'\n' + tr("할 일: %1").arg(row->text(3));
    detailLabel->setText(text);
}

void NetworkCheckWindow::onRecheckClicked()
{
    showSummary();
    m_receiveRow->setText(1, tr("점검 중"));
    m_receiveRow->setText(2, {});
    m_receiveRow->setText(3, {});
    m_core.networkCheck().checkReceiving();
    showResult(m_portRow, m_core.networkCheck().checkFileServerPorts());
    showResult(m_bufferRow, m_core.networkCheck().checkReceiveBuffer());
    showHeard();
}

void NetworkCheckWindow::onProbeClicked()
{
    // A picked line reads "address  name": the address is its first word.
    if (!probeButton->isEnabled())
        return; // one at a time: Enter in the box while a check runs
    QString address = probeCombo->currentText().trimmed().section(u' ', 0, 0);
    if (address.isEmpty())
        return;
    // The result comes under the address as the check writes it ("/32" gone).
    if (const auto parsed = parseFurtherAddress(address).entry; parsed && !parsed->isNetwork())
        address = parsed->text();
    QTreeWidgetItem *row = checkRow(NetworkCheckTexts::computerCheck(address));
    row->setText(1, tr("점검 중"));
    row->setText(2, {});
    row->setText(3, {});
    probeButton->setEnabled(false);
    m_probeId = m_core.networkCheck().probe(address);
}

void NetworkCheckWindow::onFurtherAddressesClicked()
{
    FurtherAddressDialog dialog(m_core, this);
    if (dialog.exec() == QDialog::Accepted)
        showSummary();
}

QStringList NetworkCheckWindow::checkLines() const
{
    QStringList lines;
    for (int i = 0; i < checkList->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *row = checkList->topLevelItem(i);
        lines.append(
            QStringList{row->text(0), row->text(1), row->text(2), row->text(3)}.join(u'\t'));
    }
    return lines;
}

void NetworkCheckWindow::showSummary()
{
    const NetworkSummary s = m_core.networkCheck().summary();
    const QString unknown = tr("알 수 없음");
    localIpLabel->setText(s.localIp);
    interfaceLabel->setText(s.interfaceName.isEmpty() ? unknown : s.interfaceName);
    networkLabel->setText(s.network.isEmpty() ? unknown : s.network);
    broadcastLabel->setText(s.broadcast.isEmpty() ? unknown : s.broadcast);
    QStringList further;
    for (const FurtherAddressUse &f : s.further) {
        QString line = f.text;
        if (f.text != f.target)
            line += tr(" (방송 주소 %1)").arg(f.target);
        if (!f.unused.isEmpty())
            line += tr(" - 보내지 않음: %1").arg(f.unused);
        further.append(line);
    }
    furtherLabel->setText(further.isEmpty() ? tr("없음") : further.join(u'\n'));
}

void NetworkCheckWindow::showHeard()
{
    const NetworkCheck &check = m_core.networkCheck();
    const QList<HeardComputer> heard = check.recentlyHeard();
    heardList->clear();
    m_heardBox->setTitle(tr("최근 5분 동안 들린 컴퓨터: %1대").arg(heard.size()));
    const QString typed = probeCombo->currentText();
    probeCombo->clear();
    for (const HeardComputer &c : heard) {
        new QTreeWidgetItem(heardList, {c.address, c.name, c.workgroup,
                                        secondsAgo(check.now() - c.lastHeardMs),
                                        QString::number(c.datagrams)});
        probeCombo->addItem(c.name.isEmpty() ? c.address : c.address + u"  " + c.name);
    }
    probeCombo->setCurrentText(typed);
}

} // namespace corvina
