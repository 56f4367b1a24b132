#pragma once
#include "documentkind.h"

#include "masterdata/masterfind.h"

#include <QSqlDatabase>
#include <optional>

namespace sql {
class ListModel;
}

namespace documents {

// A search of the return lines: the column and comparison taken from fixed lists, the value bound.
struct ReturnLineFilter {
    QString where; // "bm=?" or "bm LIKE ? ESCAPE '\'"
    QString value;
};

struct ReturnLineTotals {
    int count = 0;
    QString amount = QStringLiteral("0"); // the lines' total amount as the window shows it: their exact sum
    QString status; // "n条记录,合计总金额x元", or "0条记录,合计总金额0元。" when nothing matched
};

// The line lists' search over the return-in or return-out lines.
class ReturnLines {
public:
    // The field captions offered by the find dialog, in order.
    static QStringList fieldCaptions(Kind kind);
    // The filter of a request; nothing for a field caption outside the list. "=" compares equal, anything else is
    // `like` on the value taken literally.
    static std::optional<ReturnLineFilter> filter(Kind kind, const FindRequest& request);
    static ReturnLineTotals totals(const QSqlDatabase& db, Kind kind, const ReturnLineFilter& filter);
    // The same of the lines a list holds (its statement's rows, every one read): the list is read once, not twice.
    static ReturnLineTotals totalsOf(const sql::ListModel& lines);
    static QString listStatement(Kind kind, const ReturnLineFilter& filter);
    static QString findCaption(Kind kind);
};

} // namespace documents
