#pragma once

#include <QDialog>

class QLabel;

namespace corvina {

// "1:1 채팅 신청이 왔습니다": who asks, and "예" or "아니오" (Escape).
class TRepCht_Form : public QDialog
{
    Q_OBJECT
public:
    explicit TRepCht_Form(QWidget *parent = nullptr);

    void showRequester(const QString &name, const QString &address);

Q_SIGNALS:
    void acceptClicked();
    void refuseClicked();

protected:
    void showEvent(QShowEvent *event) override;

private:
    QLabel *L_title = nullptr;
    QLabel *L_name = nullptr;
    QLabel *L_ip = nullptr;
};

} // namespace corvina
