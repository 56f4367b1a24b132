#pragma once
#include <QWidget>

class QLineEdit;
class QPushButton;

namespace plova {

// 获取服务器: finds the host name of an IPv4 address, or takes this computer's name, for the server window's box.
class TForm_HJFW : public QWidget {
    Q_OBJECT
public:
    explicit TForm_HJFW(QWidget* parent = nullptr);
    static QString lookupFailedText();

public slots:
    void BitBtn1Click(); // 本地计算机
    void BitBtn2Click(); // 获取&H
    void BitBtn3Click(); // 确定&S
    void BitBtn4Click(); // 取消&X

protected:
    void showEvent(QShowEvent* event) override; // FormShow

private:
    QLineEdit* m_address;
    QLineEdit* m_name;
    QPushButton* m_local;
    QPushButton* m_lookup;
    QPushButton* m_ok;
    QPushButton* m_cancel;
};

} // namespace plova
