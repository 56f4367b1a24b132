/*
 * Builds and reads the criteria controls of the stock windows. Small factories create controls
 * with object names, because windows and refusals find them by name. fill loads the drop-down
 * lists from account-set tables. GoodsCriteria::build lays out the first criteria row, and filter,
 * anyTicked and clearTexts read or reset it. SortControls builds the sort row, and setFirstPanel
 * writes the status text. GoodsCriteria's pointers stay null until build runs.
 */
#include "stockpanel.h"

#include "common/schema.h"
#include "common/sql.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QSqlRecord>
#include <QStatusBar>
#include <QToolButton>

namespace queries::panel {

QCheckBox* box(QWidget* parent, const char* name, const char* caption) {
    auto* b = new QCheckBox(QString::fromUtf8(caption), parent);
    b->setObjectName(QLatin1String(name));
    return b;
}

QLineEdit* edit(QWidget* parent, const char* name, int width) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->setFixedWidth(width);
    return e;
}

QComboBox* list(QWidget* parent, const char* name, int width) {
    auto* c = new QComboBox(parent);
    c->setObjectName(QLatin1String(name));
    // The list is editable with NoInsert. Typed text serves as a criterion but is never added to
    // the list.
    c->setEditable(true);
    c->setInsertPolicy(QComboBox::NoInsert);
    c->setMinimumWidth(width);
    return c;
}

QLineEdit* numberEdit(QWidget* parent, const char* name, int width) {
    QLineEdit* e = edit(parent, name, width);
    e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[-.0-9]*")), e));
    return e;
}

QComboBox* operatorBox(QWidget* parent, const char* name) {
    auto* c = new QComboBox(parent);
    c->setObjectName(QLatin1String(name));
    // Index 0 makes ">" the default operator.
    c->addItems({QStringLiteral(">"), QStringLiteral("<"), QStringLiteral("=")});
    c->setCurrentIndex(0);
    c->setFixedWidth(48);
    return c;
}

void fill(QComboBox* list, const QSqlDatabase& db, const QString& table, const QString& column) {
    const schema::Table* t = schema::findTable(schema::Database::AccountSet, table);
    // The table and column are formatted into the statement text, not bound. Only names the
    // account-set schema knows get that far, and an unknown one throws before any query.
    if (!t || !t->column(column))
        throw sql::Error(QStringLiteral("unknown list: ") + table);
    QStringList items;
    // The table name is quoted, and the rows come back in the order of the table's own
    // orderColumn.
    for (const QSqlRecord& r : sql::rows(db, QStringLiteral("select %1 from %2 order by %3")
                                                 .arg(column, schema::quoteIdentifier(table), t->orderColumn())))
        items << r.value(0).toString();
    list->clear();
    list->addItems(items);
    // Clearing the index and the edit text leaves no stale choice after a refill. An empty text
    // adds no condition even when its box is ticked.
    list->setCurrentIndex(-1);
    list->setEditText(QString());
}

void fillWarehousesAndUnits(const QSqlDatabase& db, QComboBox* warehouses, QComboBox* units) {
    fill(warehouses, db, QStringLiteral("仓库信息表"), QStringLiteral("ckmc"));
    fill(units, db, QStringLiteral("计量单位信息表"), QStringLiteral("jldw"));
}

QWidget* GoodsCriteria::build(QWidget* owner, bool withPicker) {
    auto* top = new QWidget(owner);
    top->setObjectName(QStringLiteral("Panel1"));
    grid = new QGridLayout(top);
    grid->setContentsMargins(6, 4, 6, 2);
    codeBox = box(top, "CheckBox1", "货品编码");
    code = edit(top, "Edit1");
    auto* codeRow = new QHBoxLayout;
    codeRow->setSpacing(2);
    codeRow->addWidget(code);
    // Without the picker, pick stays nullptr, so callers must test it before connecting.
    if (withPicker) {
        pick = new QToolButton(top);
        pick->setObjectName(QStringLiteral("SButton"));
        pick->setText(QStringLiteral("…"));
        codeRow->addWidget(pick);
    }
    warehouseBox = box(top, "CheckBox2", "仓库名称");
    warehouse = list(top, "ComboBox1");
    unitBox = box(top, "CheckBox3", "单  位");
    unit = list(top, "ComboBox2", 90);
    // Code takes columns 0–1, warehouse 2–3 and unit 4–5. Column 6 stretches and takes the spare
    // width.
    grid->addWidget(codeBox, 0, 0);
    grid->addLayout(codeRow, 0, 1);
    grid->addWidget(warehouseBox, 0, 2);
    grid->addWidget(warehouse, 0, 3);
    grid->addWidget(unitBox, 0, 4);
    grid->addWidget(unit, 0, 5);
    grid->setColumnStretch(6, 1);
    return top;
}

GoodsFilter GoodsCriteria::filter() const {
    // The criteria are read in the order of GoodsFilter's members: code, warehouse, unit.
    return {criterion(codeBox, code), criterion(warehouseBox, warehouse), criterion(unitBox, unit)};
}

bool GoodsCriteria::anyTicked() const {
    // The unit box counts only while it is visible within its parent. A window that hides it keeps
    // a stale tick from counting.
    return codeBox->isChecked() || warehouseBox->isChecked() ||
           (unitBox->isVisibleTo(unitBox->parentWidget()) && unitBox->isChecked());
}

void GoodsCriteria::clearTexts() {
    code->clear();
    // Only the texts are cleared. The ticks and the list entries stay.
    warehouse->setEditText(QString());
    unit->setEditText(QString());
}

QHBoxLayout* SortControls::build(QWidget* parent, const QList<SortEntry>& entries) {
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("排序字段"), parent));
    box = list(parent, "ComboBox4", 90);
    for (const SortEntry& e : entries)
        box->addItem(e.caption);
    // The first entry is chosen. An empty entry list leaves the index at -1.
    box->setCurrentIndex(0);
    row->addWidget(box);
    ascending = new QRadioButton(QStringLiteral("升序"), parent);
    ascending->setObjectName(QStringLiteral("radiorkcx1"));
    descending = new QRadioButton(QStringLiteral("降序"), parent);
    descending->setObjectName(QStringLiteral("radiorkcx2"));
    // The group makes the two directions exclusive, and ascending starts chosen.
    auto* direction = new QButtonGroup(parent);
    direction->addButton(ascending);
    direction->addButton(descending);
    ascending->setChecked(true);
    row->addWidget(ascending);
    row->addWidget(descending);
    return row;
}

TextCriterion criterion(const QCheckBox* box, const QLineEdit* edit) {
    return {box->isChecked(), edit->text()};
}

TextCriterion criterion(const QCheckBox* box, const QComboBox* list) {
    // currentText also returns typed text that matches no entry.
    return {box->isChecked(), list->currentText()};
}

void setFirstPanel(QWidget* window, const QString& text) {
    // A window without a StatusBar1 is left as it is.
    if (auto* bar = window->findChild<QStatusBar*>(QStringLiteral("StatusBar1"))) {
        const QList<QLabel*> labels = bar->findChildren<QLabel*>(Qt::FindDirectChildrenOnly);
        for (QLabel* l : labels)
            if (l->objectName().isEmpty()) {
                l->setText(text);
                return;
            }
    }
}

} // namespace queries::panel
