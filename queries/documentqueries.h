#pragma once
#include "querycriteria.h"

#include "common/listmodel.h"

#include <QSqlDatabase>

// The statements of the query windows over document headers and lines: one count with sums and one list over
// the same bound condition, the deletes in one transaction each, never a statement per row.
namespace queries {

// A table as a query lists it; criteria queries leave out the placeholder value of the guard column.
struct QueryScope {
    QString table;
    QString guardColumn; // "djbh", "pdhm", "bm"
    QString guardValue;  // "0000000000", "000000000"
};

// The condition of a scope's list (without WHERE), the guard first when `guarded`.
Bound conditionOf(const QueryScope& scope, const Bound& condition, bool guarded);
// " WHERE ..." for a condition, the guard first when `guarded`.
Bound whereClause(const QueryScope& scope, const Bound& condition, bool guarded);
// Count and sums of the given columns. Throws sql::Error.
Totals countWithSums(const QSqlDatabase& db, const QString& table, const QStringList& sums, const Bound& where);
// The list statement; `orderColumn` empty lists in table order.
Bound listStatement(const QString& table, const Bound& where, const QString& orderColumn = {}, bool descending = false);
// The list of a table's rows under a condition (without WHERE), counted and summed as it is listed; `orderColumn`
// empty lists in table order.
sql::List listOf(const QString& table, const Bound& condition, const QStringList& sums, const QString& orderColumn = {},
                 bool descending = false);
// A list's totals by the columns it sums.
Totals totalsOf(const sql::List& list, const sql::ListTotals& totals);

// What deleting a whole document touches.
struct DocumentTables {
    QString header;
    QString lines;
    QString key;     // djbh or pdhm
    bool checkState; // refused unless the stored shbz is "未审核"
    bool withQueue;  // the document's row of 单据审核表 goes too
};

enum class DocumentDelete { Deleted, AlreadyAudited, Missing };

// Deletes the document's lines, queue row and header together; the stored state is read inside the transaction.
// Throws sql::Error (nothing changed).
DocumentDelete deleteDocument(const QSqlDatabase& db, const DocumentTables& t, const QString& number);

// What deleting one line touches.
struct LineTables {
    QString lines;
    QString header;
    QString key;                           // djbh or pdhm
    QList<QPair<QString, QString>> totals; // header column -> line column lowered by the line's value
    bool queueOnLast;                      // the last line with "Yes" removes the queue row too
};

struct LineInfo {
    bool found = false;
    QString document;
    int documentLines = 0; // lines of the same document, this one included
};

// The line with its own identity `bh`. Throws sql::Error.
LineInfo lineInfo(const QSqlDatabase& db, const LineTables& t, qint64 bh);

enum class LineDelete { Deleted, HeaderMissing, LineGone };

// Deletes one line. With `removeDocument` the header (and queue row) go with it; otherwise the header's totals
// are lowered by the line's values, and a missing header refuses the delete. Throws sql::Error (nothing changed).
LineDelete deleteLine(const QSqlDatabase& db, const LineTables& t, qint64 bh, bool removeDocument);

} // namespace queries
