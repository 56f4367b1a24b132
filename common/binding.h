#pragma once
#include <QList>
#include <QString>
#include <QVariant>

class QSqlDatabase;
class QSqlDriver;
struct sqlite3;
struct sqlite3_stmt;

// How values go into a SQLite statement that is stepped on SQLite's own handle (a Statement handle, a RowStream):
// exactly as the QSQLITE driver binds them, so that a value lands the same whichever road it takes. For the units of
// common/ only.
namespace sql::binding {

// The sqlite3 connection under an open QSQLITE connection; null for any other driver. The driver is built against
// the system's SQLite library, the one this program links.
sqlite3* sqliteOf(const QSqlDatabase& db);

// Throws the failure SQLite reports on `h` for `statement`, as the driver reports a failed step, through the failure
// path of every statement of `driver`'s connection (connectionstate.h).
[[noreturn]] void sqliteFailed(const QSqlDriver* driver, sqlite3* h, const QString& statement);

// Binds `text` at `place` (from 1) where its characters are: they must stay until the run ends. A null text is NULL.
int bindText(sqlite3_stmt* st, int place, const QString& text);

// Which texts the caller keeps alive until the run ends: those its values hold (Held), or none (None).
enum class Kept { Held, None };

// Binds `v` at `place` (from 1) as the QSQLITE driver binds a value: NULL for a null value, a null text or bytes, an
// invalid date or time and a null uuid; a whole number for bool, int, uint and qlonglong; a double for double; bytes
// for bytes; and everything else (other integer kinds, float, dates) as its text. A text made from the value, and
// with Kept::None the value's own text, is appended to `keep`, which must live until the run ends.
int bindValue(sqlite3_stmt* st, int place, const QVariant& v, QList<QString>& keep, Kept kept);

} // namespace sql::binding
