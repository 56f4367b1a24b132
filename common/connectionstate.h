#pragma once
#include <QSqlDatabase>
#include <QSqlError>
#include <QString>

class QSqlDriver;

// What the data layer keeps per connection and its units share: the transaction state (transactions.cpp) that every
// statement consults and reports to, and the prepared statements (statements.cpp) that a reconnect drops. For the
// units of common/ only; callers use sql.h.
namespace sql {

// Before a statement runs on `db`: inside a transaction the database has ended, nothing more runs (it throws why);
// outside one, a server connection that went is opened again, once per action.
void readyToRun(const QSqlDatabase& db);

// Whether `db`'s connection is inside a transaction, as the engine itself says (a failed one included).
bool insideTransaction(const QSqlDatabase& db);

// The file behind `db` has opened and is in use: damage a statement meets from now on is told as damage in part of
// a file in use, not as a file that cannot be opened.
void markInUse(const QSqlDatabase& db);

// Inside a server snapshot of its own (nothing written, no guard within it): its transaction is made usable again
// after a refused read, as of the same moment, so that the read can run again. False elsewhere, or when it cannot.
bool backToReadMark(const QSqlDatabase& db);

// Throws the failure the driver reported for `statement`, classified; a transaction the database ended with it is
// noted for its guards, a server connection found gone for the next readyToRun.
[[noreturn]] void statementFailed(const QSqlDriver* driver, const QSqlError& e, const QString& statement);

// Forgets the prepared statements of `db`'s connection, freeing them on it: it is about to close (or be opened
// again). A handle prepared before prepares its statement anew. The data layer's own close paths call it first.
void dropStatements(const QSqlDatabase& db);

} // namespace sql
