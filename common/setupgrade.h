#pragma once
#include <QSqlDatabase>

// Columns that later versions added to the tables of an account set (the book each count was counted against). A
// set made by an earlier version gains them when a program opens it for writing, in a short transaction of its own,
// never inside a clerk's save, count or posting: on a server a change of a table's columns locks the whole table
// until its transaction ends. A program that opens a set only for reading leaves it as it is, and reads it so.
namespace setupgrade {

// Adds the columns the set lacks; writes nothing when it has them all. Throws sql::Error: a set that can only be
// read, a full disk, a set held by another program (on a server only briefly waited for: the next opening tries
// again).
void addLaterColumns(const QSqlDatabase& set);
// Counts the commits to each of the set's tables (sql::kChangeCounts), so that a list learns cheaply whether a
// commit touched what it reads: adds the counts and their triggers where the set lacks them. Throws sql::Error.
void addChangeCounts(const QSqlDatabase& set);

} // namespace setupgrade
