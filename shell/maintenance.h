#pragma once
#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

// Purging stock documents from the open set, by kind and period or one by number. The tables come only from the
// fixed kind map; the stock balance is never touched.
namespace maintenance {

struct Kind {
    QString box;        // the batch page's check box, "入库单据"
    QString item;       // the single page's list item, "入库单"; empty when the kind has none
    QString header;     // "入库信息表"
    QString lines;      // "入库信息详表"
    QString dateColumn; // "rdrq"
};

// The five kinds in the batch page's order.
const QList<Kind>& kinds();
// The kind of a single-page list text; nullptr for any other text.
const Kind* kindOfItem(const QString& item);

// Deletes, for each ticked box in the map's order, the header rows and then the line rows dated from `from` to
// `to`, both included, in one transaction. The audit queue is left as it is. An unknown box throws sql::Error.
void purgeBatch(const QSqlDatabase& set, const QStringList& ticked, const QDate& from, const QDate& to);

// True when the kind's header table holds the number. Throws sql::Error.
bool documentExists(const QSqlDatabase& set, const Kind& kind, const QString& number);

// Deletes the header, the lines and the audit-queue row of the number in one transaction. Throws sql::Error.
void purgeDocument(const QSqlDatabase& set, const Kind& kind, const QString& number);

} // namespace maintenance
