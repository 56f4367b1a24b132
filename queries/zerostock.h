#pragma once
#include "stockcondition.h"

#include "common/listmodel.h"

#include <QDateTime>
#include <QList>
#include <QSqlDatabase>
#include <QString>

// The stock rows with quantity 0 (零库存查询): listed, deleted one or all, the balance archived in help.mdb first.
namespace queries {

using ZeroCriteria = GoodsFilter;

class ZeroStock {
public:
    static Condition condition(const ZeroCriteria& criteria);
    static qint64 count(const QSqlDatabase& db, const Condition& condition);
    static QString listStatement(const Condition& condition);
    // The list as the window lists it, counted as it is listed.
    static sql::List list(const Condition& condition);
    static QString status(qint64 count); // count + "条记录。"

    // Deletes the listed rows (by seq) that still hold quantity 0, in one transaction; returns how many went.
    // A row that received stock after it was listed stays. Throws sql::Error.
    static int deleteListed(const QSqlDatabase& db, const QList<qint64>& seqs);

    // Appends a copy of the whole balance, stamped `when`, to help.mdb's 库存信息表 in one transaction: columns
    // as text, NULL kept. The file is never created here. False (and nothing written) when it fails.
    static bool archive(const QSqlDatabase& db, const QString& helpPath, const QDateTime& when);
};

} // namespace queries
