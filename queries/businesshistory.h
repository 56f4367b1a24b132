#pragma once
#include "querycriteria.h"
#include "textgrid.h"

#include <QDate>
#include <QSqlDatabase>

// 经营历程: a period's goods-in, goods-out, transfer and loss documents with partner, type and total, gathered
// into jylc and read back by date, with the total of the amounts.
namespace queries {

class BusinessHistory {
public:
    struct Criteria {
        QDate from, to;
        AuditFilter audit = AuditFilter::Audited;
        QString type;    // empty unless 单据类型 is ticked and chosen
        QString partner; // empty unless 往来单位 is ticked and chosen
    };
    struct Result {
        TextGrid grid;
        QString total; // 产生金额合计 in the set's format
    };

    static QStringList captions();
    static QList<int> widths();
    // The fixed types first, then the goods-in and the goods-out types.
    static QStringList types(const QSqlDatabase& db);

    // jylc is rewritten and the goods-code fix-up runs in one transaction, then the rows are read back. Throws
    // sql::Error and leaves jylc as it was.
    static Result gather(const QSqlDatabase& db, const Criteria& criteria, const QString& mask);

    // The entry window that shows a document of this type, and its view caption.
    struct Opener {
        QString window;
        QString caption;
    };
    static Opener openerFor(const QSqlDatabase& db, const QString& type);
};

} // namespace queries
