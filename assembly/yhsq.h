#pragma once
#include "forms.h"

#include <QHash>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QTabWidget;

namespace zelmar {

// "用户授权": the module's rights of a user in the open set, page by page, and the deletion of a user's rights.
class Tform_yhsq : public ModuleWindow {
    Q_OBJECT
public:
    explicit Tform_yhsq(QWidget* parent = nullptr);
    void openFrom(QWidget* opener);
    QCheckBox* box(const QString& key) const { return m_boxes.value(key); }
    QStringList ticked() const;

public slots:
    void FormShow();
    void ComboBox1Click();
    void BitBtn1Click();
    void BitBtn2Click();
    void BitBtn3Click();
    void BitBtn11Click();
    void BitBtn12Click();

private:
    void setAll(bool on);
    void setPage(int page, bool on);
    void loadUsers();
    QComboBox* m_user;
    QTabWidget* m_pages;
    QHash<QString, QCheckBox*> m_boxes;
    QList<QStringList> m_pageKeys;
    QPushButton *m_grant, *m_delete;
    QGroupBox* m_passwordBox;
    QLineEdit* m_password;
};

} // namespace zelmar
