#pragma once
#include "textgrid.h"

#include <QDate>
#include <QSqlDatabase>

// 物品流向查询统计: one goods' document lines of a period as a ledger, an opening row "上期结余" derived backwards
// from the current stock, then every line with the running balance; the finished ledger is written back into
// 物品流向信息表, where the standard report and the staging read it.
namespace queries {

class GoodsFlowLedger {
public:
    struct Criteria {
        QDate from, to;
        QString code, name, unit; // the picked goods: bm, jm, dw
        QString inPrice;          // its rbdj as the picker left it
        QString warehouse;        // empty unless 仓库名称 is ticked and chosen
    };

    static QStringList captions();
    static QList<int> widths();

    // 日期表 takes the period; it is written on every 统计&T, with or without a goods. Throws sql::Error.
    static void stampPeriod(const QSqlDatabase& db, const QDate& from, const QDate& to);
    // Reads and computes, then writes both work tables in one transaction at the end; the grid's first row is the
    // opening row. Throws sql::Error and leaves both work tables as they were.
    static TextGrid build(const QSqlDatabase& db, const Criteria& criteria);
};

} // namespace queries
