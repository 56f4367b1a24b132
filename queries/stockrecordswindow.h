#pragma once
#include "stockcorrection.h"
#include "stocklistwindow.h"
#include "stockpanel.h"
#include "stockquery.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QRadioButton;
class QTreeWidget;
class QTreeWidgetItem;

// 库存记录 / 库存量校正: the stock balance by goods code, warehouse, unit, category and numeric limits, with the
// dialog that changes a row's average cost or corrects it (the edit button's caption chooses which).
class Tform_kccx : public queries::StockListWindow {
    Q_OBJECT
public:
    explicit Tform_kccx(QWidget* parent = nullptr);

    // The mode of the edit button: 改成本价&E (cost change, also when none was ever set) or 库存校正&E.
    queries::StockCorrection::Mode editMode() const;
    // Opened from a summary, without a menu command of its own: the edit button's mode follows the operator's
    // rights, the stock query's cost change first, the correction only for an operator who holds that right alone.
    void setModeFromRights();
    // The value total of the last count (Edit2), read by the staging of the stock list.
    QString valueTotal() const;
    void setValueTotal(const QString& text);

public slots:
    void FormShow() override;
    void ToolButton12Click(); // 查询&F
    void Actfind1Execute();
    void radiorkcx1Click();  // 升序
    void radiorkcx2Click();  // 降序
    void ToolButton3Click(); // 树形目录&V
    void TreeView1Click(QTreeWidgetItem* item);
    void SButtonClick();      // the goods picker
    void SpeedButton3Click(); // 辅助: the numeric panel
    void ToolButton2Click();  // the edit button

protected:
    queries::PrintJob printJob() const override;

private:
    QWidget* buildCriteria();
    queries::StockCriteria criteria() const;
    void showTotals(const queries::StockTotals& totals);
    void rowSaved();

    queries::SortMemory m_sort;
    queries::panel::GoodsCriteria m_goods;
    QCheckBox* m_categoryBox;
    QComboBox* m_category;
    QCheckBox* m_subCategories;
    queries::panel::SortControls m_sortControls;
    QWidget* m_numbers;
    QCheckBox* m_limitBoxes[3];
    QComboBox* m_operators[3];
    QLineEdit* m_limits[3];
    QLineEdit* m_total;
    QTreeWidget* m_tree;
};
