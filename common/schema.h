#pragma once
#include <QList>
#include <QString>
#include <QStringList>

// The tables of every database the suite keeps, defined once; the DDL of both engines comes from here, and it is
// the whitelist of table and column names that SQL helpers accept.
namespace schema {

enum class Kind { Text, Real, Integer, Date, DateTime, AutoNumber };
enum class Engine { Sqlite, Postgres };

enum class Database {
    AccountSet, // every account set, file or server
    System,     // data/KORVEX.mdb: an account set plus the set list, backup register and login fragments
    Report,     // data/report.mdb: the rows the print manager prints
    Help,       // data/help.mdb: stock rows archived before a zero-stock clean-up
    SysBase,    // data/SysBase.mdb: the server tools' servers and sets
    Master,     // tables the server tools keep in a server's maintenance database
};

struct Column {
    QString name;
    Kind kind = Kind::Text;
    QString defaultValue; // as written in the catalogue; meaningful when hasDefault
    bool hasDefault = false;
    bool isNumeric() const { return kind == Kind::Real || kind == Kind::Integer || kind == Kind::AutoNumber; }
};

struct Table {
    QString name;
    QList<Column> columns; // including the hidden ordering column where the table has one
    QList<QStringList> indexes;
    const Column* column(const QString& name) const; // case-insensitive; nullptr when unknown
    // The column that keeps rows in the order written: the auto-numbered `bh`, else the hidden `seq`.
    QString orderColumn() const;
};

const QList<Table>& tables(Database db);
// A table of that database by name (case-insensitive), nullptr when unknown.
const Table* findTable(Database db, const QString& name);
// The tables of that name in every database (help.mdb's 库存信息表 differs from an account set's).
QList<const Table*> findTables(const QString& name);

// An identifier as it must be written in SQL: quoted only where needed (leading digit, keyword).
QString quoteIdentifier(const QString& name);

// CREATE TABLE and CREATE INDEX statements, in catalogue order.
QStringList ddl(Database db, Engine engine);
QStringList tableDdl(const Table& table, Engine engine, int tableNumber);
// ALTER TABLE statements that give a table made by an earlier version the columns it lacks (`present`: the
// columns it has).
QStringList addedColumnsDdl(const Table& table, const QStringList& present, Engine engine);

// The tables a new account set keeps empty when it is made as a copy of the system database.
QStringList systemOnlyTables();

} // namespace schema
