#pragma once
#include <QSqlDatabase>
#include <QString>
#include <optional>

struct sqlite3;

// How a set file counts the commits to its tables (sql::kChangeCounts) without a trigger: the program's own
// connection notes which tables a transaction writes (SQLite's update hook, a function call per row and nothing
// written), and the commit of its outermost transaction adds one to the count of each table it wrote, in one small
// statement. A commit made outside this road (another program's tool, an earlier version without triggers) is not
// counted, but it moves the file's change counter (the header's, moved once by every commit): the counts keep the
// counter their last commit left, so that a reader whose file moved past it knows a commit went uncounted and compares
// the whole file instead, and the next counted commit says so for good by adding to a count of its own. For the units
// of common/ only.
namespace sql::writecounts {

// The count rows besides the tables': the file's change counter as the last counted commit left it, and how many
// counted commits found uncounted ones before them. Their names are no table's.
inline const QString kCountedCommit = QStringLiteral("#计数提交");
inline const QString kUncountedCommits = QStringLiteral("#未计提交");

// Tables rebuilt or staged whole by a window, never a list's rows worth watching: their writes are not counted.
bool scratch(const QString& table);

// Notes the writes of `db`'s connection from now on (a set file opened for writing). Nothing for another engine.
void watch(const QSqlDatabase& db);

// The file's change counter as its header holds it now; nothing where it cannot be read or does not move with every
// commit (the write-ahead log). A read of the header's few bytes, no statement.
std::optional<quint32> fileCounter(sqlite3* h);

// The outermost transaction of `db` has begun (its file's write lock held): the change counter it found is kept.
void begun(const QSqlDatabase& db);
// It is about to commit: the tables it wrote are counted where the set counts them. A failure to count leaves the
// commit uncounted (readers compare the whole file) and goes to the log; one that ended the transaction is met by the
// commit. Nothing for another engine.
void beforeCommit(const QSqlDatabase& db);
// Whether a write about to run outside any transaction should run inside one of its own, so that it is counted: on a
// watched connection.
bool wantsTransaction(const QSqlDatabase& db);

} // namespace sql::writecounts
