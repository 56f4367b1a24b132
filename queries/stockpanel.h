#pragma once
#include "stockcondition.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

class QCheckBox;
class QComboBox;
class QGridLayout;
class QHBoxLayout;
class QLineEdit;
class QRadioButton;
class QToolButton;
class QWidget;

// The criteria controls of the stock windows: named check boxes with their edits and lists.
namespace queries::panel {

QCheckBox* box(QWidget* parent, const char* name, const char* caption);
QLineEdit* edit(QWidget* parent, const char* name, int width = 110);
// An editable drop-down list: the user may pick an entry or type any text.
QComboBox* list(QWidget* parent, const char* name, int width = 120);
// A numeric edit: only digits, "-" and "." get through the keys (a paste is checked before a query).
QLineEdit* numberEdit(QWidget* parent, const char* name, int width = 80);
// The operator box ">", "<", "=" (not editable), ">" chosen.
QComboBox* operatorBox(QWidget* parent, const char* name);

// Refills a list with one column of a table in the order written; the text stays empty. Throws sql::Error.
void fill(QComboBox* list, const QSqlDatabase& db, const QString& table, const QString& column);

// 仓库名称 from 仓库信息表 and 单位 from 计量单位信息表. Throws sql::Error.
void fillWarehousesAndUnits(const QSqlDatabase& db, QComboBox* warehouses, QComboBox* units);

// 货品编码 (CheckBox1, Edit1, with the picker SButton where asked), 仓库名称 (CheckBox2, ComboBox1) and 单位
// (CheckBox3, ComboBox2) in the first row of the criteria panel Panel1; windows add their own rows to `grid`.
struct GoodsCriteria {
    QCheckBox* codeBox = nullptr;
    QLineEdit* code = nullptr;
    QToolButton* pick = nullptr;
    QCheckBox* warehouseBox = nullptr;
    QComboBox* warehouse = nullptr;
    QCheckBox* unitBox = nullptr;
    QComboBox* unit = nullptr;
    QGridLayout* grid = nullptr;
    QWidget* build(QWidget* owner, bool withPicker);
    void clearTexts();
    GoodsFilter filter() const;
    bool anyTicked() const; // one of the three boxes (a hidden unit box counts as unticked)
};

// The sort field ComboBox4 (label 排序字段) with 升序 (radiorkcx1, chosen) and 降序 (radiorkcx2).
struct SortControls {
    QComboBox* box = nullptr;
    QRadioButton* ascending = nullptr;
    QRadioButton* descending = nullptr;
    QHBoxLayout* build(QWidget* parent, const QList<SortEntry>& entries);
};

TextCriterion criterion(const QCheckBox* box, const QLineEdit* edit);
TextCriterion criterion(const QCheckBox* box, const QComboBox* list);

// The status bar's first panel text ("统计" by default).
void setFirstPanel(QWidget* window, const QString& text);

} // namespace queries::panel
