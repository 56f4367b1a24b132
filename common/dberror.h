#pragma once
#include "failure.h"

#include <QSqlError>
#include <QString>
#include <optional>

namespace sql {

// A failure of the database; what a clerk typed that cannot be used is a plain Failure.
class Error : public Failure {
public:
    // What went wrong, as far as a clerk needs to know.
    // Damaged: a file that cannot be opened as a database (damaged, not one at all, out of reach).
    enum class Cause { Other, Busy, ReadOnly, DiskFull, ConnectionLost, LoginRefused, Damaged };

    // A message of our own about the database, shown as it stands (cut when huge).
    explicit Error(const QString& text, Cause cause = Cause::Other);
    // A failure the database reported while running `statement`: classified (unless the caller knows the cause
    // better, e.g. a server connection found gone), and its detail written to the program's log. `lead` (our own
    // words, e.g. which file) comes before the short line.
    // `inUse`: the file was open and in use when the statement met it (damage there is damage in part).
    Error(const QSqlError& error, const QString& statement, const QString& lead = QString(),
          std::optional<Cause> cause = std::nullopt, bool inUse = false);

    Cause cause() const { return m_cause; }
    // The statement and the driver's full text, for the log.
    QString detail() const { return m_detail; }
    // The database's own code for it (PostgreSQL's SQLSTATE, SQLite's result code); empty for our own messages.
    QString code() const { return m_code; }

private:
    QString m_detail;
    QString m_code;
    Cause m_cause = Cause::Other;
};

} // namespace sql

// Database errors as a clerk reads them: one short line after the window's own message, a Chinese sentence of
// ours for the common causes. The full detail (time, program, statement, driver text) goes to the program's log,
// data/<program>.log, never to the screen.
namespace dberror {

using Cause = sql::Error::Cause;

// About how long a line a message box may echo from the database or from typed text.
inline constexpr int messageLimit = 200;
// Room for our own words around such a line; a message of ours longer than both together is cut.
inline constexpr int leadLimit = 100;

// The cause behind a driver error: SQLite result codes, PostgreSQL SQLSTATEs, or a connection that is gone.
Cause classify(const QSqlError& error);
// Our sentence for a common cause; empty for Cause::Other. Damaged is damage met on opening a file.
QString causeText(Cause cause);
// Damage met in a file already open and in use: the file is damaged in part, and the action it stopped did not
// finish, with nothing of it saved (every change of more than one row is one transaction).
QString damagedInPartText();
// The short line for a driver error: our sentence for a common cause, else the database's own message in one
// line, without Qt's boilerplate and without any statement.
QString shortLine(const QSqlError& error);
QString shortLine(const QSqlError& error, Cause cause, bool inUse = false);
// The line of a change the database undid on its own (the whole transaction rolled back) for a reason no
// statement of ours saw.
QString rolledBackText();
// For errors caught outside sql:: (opening a connection): logs the detail with `context` and returns the short
// line, after `lead` when one is given.
QString clerkText(const QSqlError& error, const QString& context, const QString& lead = QString());
// Text echoed in a message (a typed value, a driver message): one line, cut at `limit` characters with "…".
QString cutForMessage(const QString& text, int limit = messageLimit);
// The same keeping the text's line breaks.
QString cutText(const QString& text, int limit = messageLimit);

// Appends one entry to the program's log; nothing is written when the data folder does not exist.
void log(const QString& detail);
// The log of this program: data/<program>.log, the program being the executable's name.
QString logFile();

} // namespace dberror
