#pragma once
#include "stockcondition.h"

#include "common/listmodel.h"

#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

// The two logs beside the stock balance, listed by one window design: the initial-stock log csrk
// (初始入库记录查询) and the price-adjustment log kctjb (库存调价记录查询).
namespace queries {

struct RecordDescriptor {
    QString table;   // the log
    QString dataset; // the data module's dataset the grid shows
    QList<GridColumn> columns;
    QList<SortEntry> sort;
    QStringList sums;      // columns summed after count(*)
    QString status;        // status template of 查询&F ({n} the count, {column} a sum)
    QString refreshStatus; // and of 刷新&R
    bool unitCriterion;    // 单位 (csrk)
    bool dateCriterion;    // 录单日期 on rdrq (kctjb)
    QString pickerCaption;
    QString report; // the standard report
};

struct RecordCriteria : GoodsFilter { // the unit counts for the initial-stock log only
    bool dateTicked = false;          // 录单日期 (price adjustment only)
    QDate from;
    QDate to;
};

class RecordQuery {
public:
    static const RecordDescriptor& initialStock();
    static const RecordDescriptor& priceAdjustment();

    // The sort column of a caption; empty when it names none.
    static QString sortColumn(const RecordDescriptor& d, const QString& caption);

    // The where clause of 查询&F (guard, criteria, period) or of 刷新&R (csrk: nothing; kctjb: guard and period),
    // so that each count describes exactly the rows its list shows.
    static Condition condition(const RecordDescriptor& d, const RecordCriteria& criteria, bool refresh = false);

    static Totals count(const QSqlDatabase& db, const RecordDescriptor& d, const Condition& where);
    // The refresh lists in table order; the query orders by a column of the descriptor's sort list.
    static Bound listStatement(const RecordDescriptor& d, const Condition& where, const QString& sortColumn = {},
                               bool descending = false);
    // The list as the window lists it, counted and summed as it is listed; ordered as listStatement() orders it.
    static sql::List list(const RecordDescriptor& d, const Condition& where, const QString& sortColumn = {},
                          bool descending = false);
    static QString status(const RecordDescriptor& d, const Totals& totals, bool refresh = false);
};

} // namespace queries

// ---- the windows ----

#include "stocklistwindow.h"
#include "stockpanel.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QRadioButton;

namespace queries {

// One read-only window over a log, told by its descriptor: criteria, sort, count and totals, standard report.
class RecordQueryWindow : public StockListWindow {
    Q_OBJECT
public:
    explicit RecordQueryWindow(const RecordDescriptor& descriptor, QWidget* parent = nullptr);
    const RecordDescriptor& descriptor() const { return m_d; }

public slots:
    void FormShow() override;
    void ToolButton12Click(); // 查询&F
    void Actfind1Execute();
    void ToolButton13Click(); // 刷新&R
    void radiorkcx1Click();
    void radiorkcx2Click();
    void CheckBox5Click(); // 录单日期 (price adjustment)
    void SButtonClick();
    void ToolButton10Click(); // 打印&P: the standard report at once

protected:
    void standardReport() override { ToolButton10Click(); }

private:
    QWidget* buildCriteria();
    RecordCriteria criteria() const;
    void run(const Condition& where, bool refresh, const QString& sortColumn = {});

    const RecordDescriptor& m_d;
    SortMemory m_sort;
    panel::GoodsCriteria m_goods;
    QCheckBox* m_dateBox = nullptr;
    QDateEdit* m_from = nullptr;
    QDateEdit* m_to = nullptr;
    panel::SortControls m_sortControls;
};

} // namespace queries

// 初始入库记录查询: the initial-stock log csrk.
class Tform_csrkcx : public queries::RecordQueryWindow {
    Q_OBJECT
public:
    explicit Tform_csrkcx(QWidget* parent = nullptr);
};

// 库存调价记录查询: the price-adjustment log kctjb.
class Tform_kctjb : public queries::RecordQueryWindow {
    Q_OBJECT
public:
    explicit Tform_kctjb(QWidget* parent = nullptr);
};
