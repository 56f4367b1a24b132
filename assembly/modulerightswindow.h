#pragma once
#include "modulewindow.h"

#include "widgets/rightsgrid.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;

namespace zelmar {

// "用户授权": the module's rights of a user in the open set, page by page, and the deletion of a user's rights.
class Tform_yhsq : public widgets::FormWindow {
    Q_OBJECT
public:
    explicit Tform_yhsq(QWidget* parent = nullptr);
    QCheckBox* box(const QString& key) const { return m_pages->box(key); }
    QStringList ticked() const;

public slots:
    void FormShow() override;
    void ComboBox1Click();
    void BitBtn1Click();
    void BitBtn2Click();
    void BitBtn3Click();
    void BitBtn11Click();
    void BitBtn12Click();

private:
    void setAll(bool on);
    void loadUsers();
    QComboBox* m_user;
    widgets::RightsGrid* m_pages;
    QPushButton *m_grant, *m_delete;
    QGroupBox* m_passwordBox;
    QLineEdit* m_password;
};

// The rights window of the run.
Tform_yhsq* rightsWindow();

} // namespace zelmar
