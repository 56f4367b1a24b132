#pragma once
#include "rights.h"

#include <QWidget>
#include <memory>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace zelmar {

// The login window "用户登陆": a user of the set's 用户信息表 and that user's numeric password; three wrong
// passwords end the program.
class Tform_user : public QWidget {
    Q_OBJECT
public:
    explicit Tform_user(QWidget* parent = nullptr);
    // A fresh login for the set just opened: counter, fields and the user list start again.
    void startLogin();
    int tries() const;

public slots:
    void FormShow();
    void BitBtn1Click();
    void BitBtn2Click();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QComboBox* m_name;
    QLineEdit* m_password;
    QPushButton* m_ok;
    std::unique_ptr<Login> m_login;
    bool m_done = false; // closed by success or by the end of the run, not by the user
};

// The login window of the run.
Tform_user* loginWindow();

} // namespace zelmar
