#pragma once
#include "stockcondition.h"

#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

// The two logs beside the stock balance, listed by one window design: the initial-stock log csrk
// (初始入库记录查询) and the price-adjustment log kctjb (库存调价记录查询).
namespace queries {

struct QueryColumn {
    QString field;
    QString title;
    int width = 64;
};

struct SortEntry {
    QString caption;
    QString column;
};

struct RecordDescriptor {
    QString table;   // the log
    QString dataset; // the data module's dataset the grid shows
    QList<QueryColumn> columns;
    QList<SortEntry> sort;
    QStringList sums;   // columns summed after count(*)
    bool unitCriterion; // 单位 (csrk)
    bool dateCriterion; // 录单日期 on rdrq (kctjb)
    QString pickerCaption;
    QString report; // the standard report
};

struct RecordCriteria {
    TextCriterion code;      // 货品编码
    TextCriterion warehouse; // 仓库名称
    TextCriterion unit;      // 单位 (initial stock only)
    bool dateTicked = false; // 录单日期 (price adjustment only)
    QDate from;
    QDate to;
};

struct RecordTotals {
    qint64 count = 0;
    QList<double> sums; // in the order of the descriptor's sums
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

    static RecordTotals count(const QSqlDatabase& db, const RecordDescriptor& d, const Condition& where);
    // The refresh lists in table order; the query orders by a column of the descriptor's sort list.
    static QString listStatement(const RecordDescriptor& d, const Condition& where, const QString& sortColumn = {},
                                 bool descending = false);
    static QString status(const RecordDescriptor& d, const RecordTotals& totals, bool refresh = false);
};

} // namespace queries
