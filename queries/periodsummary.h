#pragma once
#include "querycriteria.h"
#include "textgrid.h"

#include <QDate>
#include <QSqlDatabase>

// 进销存汇总: per goods code the opening, in, out and closing quantity and amount of a period. The opening is
// derived backwards from the current stock and the audited movements since the start date; the closing is carried
// forward with the period's movements. Amounts are rounded to the set's format every time a cell takes one.
namespace queries {

class PeriodSummary {
public:
    struct Criteria {
        QDate from, to;
        AuditFilter audit = AuditFilter::Audited;
        QString code;      // empty unless 商品编码 is ticked and filled
        QString warehouse; // empty unless 仓库名称 is ticked and chosen
        bool onlyWithBusiness = false;
    };

    static QStringList captions();
    static QList<int> widths();

    // One read of each source of movements and of the stock, summed per code, and one read of the goods. Throws
    // sql::Error.
    static TextGrid summarize(const QSqlDatabase& db, const Criteria& criteria, const QString& mask);

    // Print rows: captions and rows in the first `columns` columns, the period row and an empty row.
    static QList<QStringList> stagingRows(const TextGrid& grid, int columns, const QDate& from, const QDate& to);
};

} // namespace queries
