#pragma once
#include "widgets/formwindow.h"

class QLineEdit;
class QPushButton;

// The add-user window: a user with a numeric password, whose rights all start withheld. The fields keep their
// text between showings until a user has been added.
class Tform_xzyh : public widgets::FormWindow {
    Q_OBJECT
public:
    explicit Tform_xzyh(QWidget* parent = nullptr);

public slots:
    void BitBtn1Click(); // 确定&A
    void BitBtn2Click(); // 取消&C

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QLineEdit* m_name;
    QLineEdit* m_password;
    QLineEdit* m_confirmation;
    QPushButton* m_ok;
};
