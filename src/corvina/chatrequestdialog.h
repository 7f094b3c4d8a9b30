#pragma once

#include <QDialog>

class QLabel;

namespace corvina {

// "1:1 채팅 신청이 왔습니다": who asks, and "예" or "아니오" (Escape).
class ChatRequestDialog : public QDialog
{
    Q_OBJECT
public:
    explicit ChatRequestDialog(QWidget *parent = nullptr);

    void showRequester(const QString &name, const QString &address);

Q_SIGNALS:
    void acceptClicked();
    void refuseClicked();

protected:
    void showEvent(QShowEvent *event) override;

private:
    QLabel *titleLabel = nullptr;
    QLabel *nameLabel = nullptr;
    QLabel *addressLabel = nullptr;
};

} // namespace corvina
