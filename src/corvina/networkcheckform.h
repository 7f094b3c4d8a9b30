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
class NetworkCheckForm : public QDialog
{
    Q_OBJECT
public:
    explicit NetworkCheckForm(CorvinaCore &core, QWidget *parent = nullptr);

    // The summary, the receive check, the port check and who was heard.
    void BB_RecheckClick();
    // The computer in the box: typed, or picked from those heard.
    void BB_ProbeClick();
    void BB_FurtherClick();
    // The texts of the checks' rows: check, verdict, finding, advice.
    QStringList checkLines() const;

private:
    void showSummary();
    void showHeard();
    void showResult(QTreeWidgetItem *row, const CheckResult &result);
    void showDetail(QTreeWidgetItem *row);
    QTreeWidgetItem *checkRow(const QString &name);

    CorvinaCore &m_core;
    QLabel *L_LocalIP = nullptr;
    QLabel *L_Interface = nullptr;
    QLabel *L_Network = nullptr;
    QLabel *L_Broadcast = nullptr;
    QLabel *L_Further = nullptr;
    QTreeWidget *TV_Checks = nullptr;
    QLabel *L_Detail = nullptr; // the whole text of the chosen check
    QComboBox *CB_Probe = nullptr;
    QPushButton *BB_Probe = nullptr;
    QTreeWidget *LV_Heard = nullptr;
    QGroupBox *m_heardBox = nullptr;
    QTreeWidgetItem *m_receiveRow = nullptr;
    QTreeWidgetItem *m_portRow = nullptr;
};

} // namespace corvina
