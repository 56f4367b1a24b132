#pragma once
#include "widgets/formwindow.h"

class QComboBox;
class QLineEdit;
class QPushButton;

// The login window: admits a user of the set just opened ("用户登陆"), or changes the operator ("更换操作员").
class Tform_user : public widgets::FormWindow {
    Q_OBJECT
public:
    explicit Tform_user(QWidget* parent = nullptr);

    // Shows the window in login mode for the set listed with `listPath`.
    void startLogin(const QString& listPath);
    // Shows the window in change-of-operator mode over the working main window.
    void startChange();

    static QString loginCaption() { return QStringLiteral("用户登陆"); }
    static QString changeCaption() { return QStringLiteral("更换操作员"); }

public slots:
    void BitBtn1Click(); // 确定&A
    void BitBtn2Click(); // 取消&C
    void loadUsers();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    QComboBox* m_name;
    QLineEdit* m_password;
    QPushButton* m_ok;
    QString m_listPath;
};
