#pragma once
#include "documents/documentsave.h"

#include <QDate>
#include <QRandomGenerator>
#include <QSqlDatabase>

// The generated account set of the benchmarks: 10 warehouses, 50 suppliers, 20,000 goods, and goods-in documents.
namespace benchset {

constexpr int kWarehouses = 10;
constexpr int kGoods = 20000;

void masterData(const QSqlDatabase& db);
// A goods-in document of `lineCount` lines into a random warehouse: goods 1, 2 ... when distinctFrom1, else random.
documents::Draft makeDraft(const QSqlDatabase& db, QRandomGenerator& rng, const QDate& day, int lineCount,
                           bool distinctFrom1);
// Posts goods-in documents of 100 lines until each of the first `goods` goods has a stock row in every warehouse
// (200,000 rows for all of them).
void stockEveryGoods(const QSqlDatabase& db, QRandomGenerator& rng, const QDate& day, int goods = kGoods);

// A set (file or server) whose commits are counted, as a clerk's program keeps a set it opens for writing
// (setupgrade::addChangeCounts); on a file with `tableOnly` the counts' table is kept without the triggers.
void addCounts(const QSqlDatabase& db, bool tableOnly = false);
// A set whose commits are not counted, as one that no program opened for writing: no counts' table, and none of the
// triggers or the function that kept it.
void dropCounts(const QSqlDatabase& db);
// Whether the set holds the counts' table.
bool hasCounts(const QSqlDatabase& db);

} // namespace benchset
