#pragma once
#include "stockcondition.h"

#include "common/listmodel.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <optional>

// The stock balance listed by goods code, warehouse, unit, category and numeric limits (库存记录).
namespace queries {

// A numeric limit: its check box, the operator chosen from ">", "<", "=" and the limit text.
struct NumericLimit {
    bool ticked = false;
    QString op = QStringLiteral(">");
    QString text;
};

struct StockCriteria {
    TextCriterion code;                // 货品编码 (bm)
    TextCriterion warehouse;           // 仓库名称 (ckmc)
    TextCriterion unit;                // 单位 (dw)
    TextCriterion category;            // 货品类别 (sslb of the goods)
    bool includeSubCategories = false; // 汇总下级类别
    NumericLimit quantity;             // 库存数量 (sl)
    NumericLimit cost;                 // 成本均价 (pjdj)
    NumericLimit value;                // 库存金额 (je)
};

// Count and sums (je, sl) of a list, as the status bar and the hidden total show them.
struct StockTotals : Totals {
    StockTotals() = default;
    StockTotals(const Totals& t) : Totals(t) {}
    // count + "条记录,合计总金额" + value + "元,合计总数量" + quantity, numbers as plain number text.
    QString status() const;
    QString valueText() const { return sum(QStringLiteral("je")); } // the hidden total (Edit2)
};

class StockQuery {
public:
    enum class Limit { Quantity, Cost, Value };

    // Sort entries of the window in order, and the column of one caption; empty when it names none.
    static const QList<SortEntry>& sortEntries();
    static QString sortColumn(const QString& caption);

    // The first ticked limit whose text is not a number (empty texts add nothing and pass).
    static std::optional<Limit> badLimit(const StockCriteria& criteria);

    // The condition after the guard "bm<>'000000000'". Reads the category's level when sub-categories are asked
    // for. Limits must have passed badLimit (else Failure). Throws sql::Error.
    static Condition condition(const QSqlDatabase& db, const StockCriteria& criteria);

    static StockTotals count(const QSqlDatabase& db, const Condition& condition);
    // The list statement of a condition, ordered by a column of the sort entries (validated), descending on request.
    static Bound listStatement(const Condition& condition, const QString& sortColumn, bool descending);

    // What the window shows when opened: every stock row, placeholders included, and the totals of exactly those.
    static Bound everyRowStatement();
    static StockTotals countEveryRow(const QSqlDatabase& db);
    // The same two lists as the window lists them, counted and summed (je, sl) as they are listed.
    static sql::List list(const Condition& condition, const QString& sortColumn, bool descending);
    static sql::List everyRow();
};

} // namespace queries
