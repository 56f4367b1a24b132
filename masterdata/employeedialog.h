#pragma once
#include "employeeservice.h"

#include "recorddialog.h"

#include <QSqlRecord>

class QButtonGroup;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QToolButton;

// The employee dialog: adds employees one after another (it stays open), changes the list's current employee
// (whose name stays) or shows one. The list's status text tells 保存 whether it adds or changes.
class Tform_bcyg : public MasterRecordDialog {
    Q_OBJECT
public:
    explicit Tform_bcyg(QWidget* parent = nullptr);

    void openForAdd(QWidget* list);
    void openForModify(QWidget* list, const QSqlRecord& row);
    void openForView(QWidget* list, const QSqlRecord& row);

    EmployeeFields fields() const;
    EmployeeCode code() const;

public slots:
    void BitBtn1Click();      // 保存
    void SpeedButton1Click(); // the category editor
    void ActygclearExecute();
    void ActxgygExecute(const QSqlRecord& row);
    // ComboBox3's items: every category name.
    void fillCategories();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void showNextCode();

    QLabel* m_label3;
    QLabel* m_label17;
    QLineEdit* m_edit[10] = {}; // Edit1 .. Edit9 at their numbers
    QDateEdit* m_birth;
    QDateEdit* m_entry;
    QComboBox* m_sex;
    QComboBox* m_education;
    QComboBox* m_category;
    QToolButton* m_categories;
    QPlainTextEdit* m_memo1;
    QRadioButton* m_yes;
    QRadioButton* m_no;
    QButtonGroup* m_inService;
    QTabWidget* m_pages;
    QPushButton* m_save;
};
