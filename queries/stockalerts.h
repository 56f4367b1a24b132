#pragma once
#include "stockcondition.h"

#include "common/listmodel.h"

#include <QSqlDatabase>
#include <QString>

// The work table 警戒线信息表: the stock rows outside their goods' alert limits (库存警戒线查询).
namespace queries {

using AlertCriteria = GoodsFilter;

class StockAlerts {
public:
    // Empties and refills the work table in one transaction, so a failure keeps the previous result. A row alerts
    // above a non-zero upper limit or below the lower limit; a missing limit never alerts. Throws sql::Error.
    static void rebuild(const QSqlDatabase& db, const AlertCriteria& criteria);
    static qint64 count(const QSqlDatabase& db);
    static QString status(qint64 count); // count + "条记录。"
    static QString listStatement();
    // The list as the window lists it, counted as it is listed.
    static sql::List list();
};

} // namespace queries
