#pragma once

#include "diagnostics/networkcheck.h"

#include <QDialog>

class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace corvina {

class CorvinaCore;

// "네트워크 점검": what this computer is on the network, checks with a
// plain verdict and what to do, and the computers heard lately. Every
// figure comes from the core's network check.
class NetworkCheckWindow : public QDialog
{
    Q_OBJECT
public:
    explicit NetworkCheckWindow(CorvinaCore &core, QWidget *parent = nullptr);

    // The summary, the receive check, the port check and who was heard.
    void onRecheckClicked();
    // The computer in the box: typed, or picked from those heard.
    void onProbeClicked();
    void onFurtherAddressesClicked();
    // The texts of the checks' rows: check, verdict, finding, advice.
    QStringList checkLines() const;

private:
    void showSummary();
    void showHeard();
    void showResult(QTreeWidgetItem *row, const CheckResult &result);
    void showDetail(QTreeWidgetItem *row);
    QTreeWidgetItem *checkRow(const QString &name);

    CorvinaCore &m_core;
    QLabel *localIpLabel = nullptr;
    QLabel *interfaceLabel = nullptr;
    QLabel *networkLabel = nullptr;
    QLabel *broadcastLabel = nullptr;
    QLabel *furtherLabel = nullptr;
    QTreeWidget *checkList = nullptr;
    QLabel *detailLabel = nullptr; // the whole text of the chosen check
    QComboBox *probeCombo = nullptr;
    QPushButton *probeButton = nullptr;
    quint64 m_probeId = 0; // the window's own probe
    QTreeWidget *heardList = nullptr;
    QGroupBox *m_heardBox = nullptr;
    QTreeWidgetItem *m_receiveRow = nullptr;
    QTreeWidgetItem *m_portRow = nullptr;
    QTreeWidgetItem *m_bufferRow = nullptr;
};

} // namespace corvina
