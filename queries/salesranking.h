#pragma once
#include "querycriteria.h"
#include "textgrid.h"

#include <QDate>
#include <QSqlDatabase>
#include <QString>

// 出库排行榜: a period's goods-out lines summed per goods, customer or salesman, valued at today's average stock
// cost for the profit, sorted, cut after N rows, with totals and each row's share of the total amount and profit.
// The scratch table bxb keeps the ranked rows of the last run.
namespace queries {

class SalesRanking {
public:
    enum class Mode { Goods, Customers, Salesmen };
    enum class Sort { Amount, Profit, Quantity };

    struct Criteria {
        QDate from, to;
        AuditFilter audit = AuditFilter::Audited;
        QString number, customer, handler, warehouse, code; // each empty unless ticked and filled
        Sort sort = Sort::Amount;
        bool descending = true;
        QString topN; // 显示前 N 条: "全部" or a number; anything that is no row number shows every row
    };

    // Mode of a window caption: 客户 or 业务员 in it, else goods.
    static Mode modeOf(const QString& caption);
    static QStringList captions(Mode mode);
    static QList<int> widths(Mode mode);
    static Sort sortOf(const QString& text); // "金额", "利润", "数量"
    static int sortColumn(Sort sort);        // grid column painted for the sort

    // The whole ranking; bxb is rewritten at the end in one transaction, the goods-code fix-up included.
    // Throws sql::Error and leaves bxb as it was.
    static TextGrid rank(const QSqlDatabase& db, Mode mode, const Criteria& criteria, const QString& mask);

    // Print rows: the grid's captions and rows, then the period row.
    static QList<QStringList> stagingRows(const TextGrid& grid, const QDate& from, const QDate& to);
};

} // namespace queries
