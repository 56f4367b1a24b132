#pragma once
#include "widgets/formwindow.h"

#include "widgets/rightsgrid.h"

#include <QSet>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;

// The rights window: the 56 rights of one user as check boxes named after their keys; grants and withdraws them,
// and deletes a user after that user's own password.
class Tform_yhsq : public widgets::FormWindow {
    Q_OBJECT
public:
    explicit Tform_yhsq(QWidget* parent = nullptr);

    // The user whose rights the boxes show; empty when none was chosen.
    QString loadedUser() const { return m_loaded; }
    QSet<QString> tickedKeys() const;

public slots:
    void ComboBox1Select(); // choosing an entry of the combo's list
    void BitBtn1Click();    // 授权&A
    void BitBtn2Click();    // 删除&D
    void BitBtn3Click();    // 取消&C
    void BitBtn4Click();    // 退出&X
    void BitBtn5Click();    // the deletion group's 确定
    void BitBtn6Click();    // the deletion group's 取消
    void loadUsers();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void loadRights(const QString& user);
    // The combo still names the user whose rights were loaded; otherwise says so.
    bool userStillChosen();

    QComboBox* m_user;
    widgets::RightsGrid* m_pages;
    QPushButton* m_grant;
    QPushButton* m_delete;
    QGroupBox* m_deleteGroup;
    QLineEdit* m_password;
    QString m_loaded;
};
