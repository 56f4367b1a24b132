#pragma once
#include <QSqlDatabase>
#include <QString>

// Columns that later versions added to the tables of an account set (the book each count was counted against). A
// set made by an earlier version gains them when a program opens it for writing, in a short transaction of its own,
// never inside a clerk's save, count or posting: on a server a change of a table's columns locks the whole table
// until its transaction ends. A program that opens a set only for reading leaves it as it is, and reads it so.
namespace setupgrade {

// Adds the columns the set lacks; writes nothing when it has them all. Throws sql::Error: a set that can only be
// read, a full disk, a set held by another program (on a server only briefly waited for: the next opening tries
// again).
void addColumns(const QSqlDatabase& set);
// What a program does as it opens a set for writing: addColumns, then addChangeCounts. The set works whole without
// the counts (its lists then compare the whole set's mark), so a failure to add them throws nothing: it goes to the
// log, and the words naming the right the login lacks are returned for a login that can mend it (the set's
// administrator), once in the program's life; otherwise empty. Throws sql::Error as addColumns.
QString addLaterColumns(const QSqlDatabase& set);
// Counts the commits to each of the set's tables (sql::kChangeCounts), so that a list learns cheaply whether a
// commit touched what it reads: adds the counts where the set lacks them. A file is counted by the programs' own
// commits (writecounts.h; the triggers an earlier version added are dropped), a server by a trigger per statement,
// which counts a table once per transaction and runs with the rights of the login that added it, so that any login that
// may write the set's tables writes them counted, and the counts are readable by every login. Throws sql::Error.
void addChangeCounts(const QSqlDatabase& set);

} // namespace setupgrade
