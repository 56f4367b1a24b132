#pragma once
#include "documents/documentsave.h"

#include <QSqlDatabase>

// The benchmarks' hand-written baselines: the same rows as the services write, with statements prepared once per
// connection and reused, in one transaction (BEGIN IMMEDIATE on SQLite; the advisory lock on PostgreSQL).
namespace handsave {

// A goods-in document saved and posted directly: lines and header written "已审核", each stock row read once by
// warehouse and goods and updated by its key (or inserted).
void saveGoodsIn(const QSqlDatabase& db, const documents::Draft& d, const QString& mask);

// 全部过帐 of queued goods-out documents: one transaction, a savepoint per document, stock checked; returns how
// many were posted.
int postGoodsOut(const QSqlDatabase& db, const QStringList& numbers);

} // namespace handsave
