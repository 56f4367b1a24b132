#pragma once
#include "documents/documentsave.h"

#include <QByteArray>
#include <QHash>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

struct sqlite3;
struct sqlite3_stmt;
struct pg_conn;

// The benchmarks' hand-written baselines: the same rows as the services write, written the fastest correct way we
// know, without the project's code between them and the database: the sqlite3 C API on SQLite (statements prepared
// once, values bound straight from the drafts, one transaction), libpq on PostgreSQL (batched round trips: one read
// of the document's stock rows, the lines in one INSERT, UPDATE … FROM unnest(…), each statement prepared once and
// its many values sent as arrays). The stock arithmetic and the rounding are the
// hand's own (handnumber.h), so that a fault in the project's shows as a difference.
namespace handsave {

// An SQLite file opened as the programs open a set: rollback journal, synchronous=FULL, 64 MiB page cache, busy
// timeout 10 s.
class Lite {
public:
    explicit Lite(const QString& path);
    ~Lite();
    Lite(const Lite&) = delete;
    Lite& operator=(const Lite&) = delete;
    sqlite3* db() const { return m_db; }
    // A statement prepared once per text.
    sqlite3_stmt* statement(const char* text);
    void exec(const char* text);

private:
    sqlite3* m_db = nullptr;
    QHash<const char*, sqlite3_stmt*> m_statements;
};

// A goods-in document saved and posted directly: lines and header written "已审核", its warehouse and goods checked
// as master rows, each stock row read once by warehouse and goods and written once by its key (or inserted).
void saveGoodsIn(Lite& db, const documents::Draft& d, const QString& mask);
// The same of a goods-out document: each line issued at its row's moving average; a line whose row is missing or
// holds less than the document's lines draw on it refuses the save (an error, nothing written).
void saveGoodsOut(Lite& db, const documents::Draft& d, const QString& mask);

// 全部过帐 of queued goods-out documents as a good hand writes it: transactions of holdMs each, as the project
// commits, with its pause after each; in each, every document's pending check by the number's key and its lines
// (only the columns the posting uses, as UTF-8), each stock row read once and written once, stock checked, and the
// marks of the chunk 64 numbers a statement, as the project marks them. Returns how many were posted.
int postGoodsOut(Lite& db, const QStringList& numbers, int holdMs, int pauseMs);

// A PostgreSQL database through libpq.
class Pq {
public:
    // `socket` is the server's socket folder (or a host name).
    Pq(const QString& socket, int port, const QString& user, const QString& database);
    ~Pq();
    Pq(const Pq&) = delete;
    Pq& operator=(const Pq&) = delete;
    pg_conn* conn() const { return m_conn; }
    // The name of the statement prepared for `text` (with `params` values) on this connection, prepared the first
    // time it is asked.
    const char* prepared(const QByteArray& text, int params);
    // The same prepared through SQL (PREPARE name AS text), run by EXECUTE name (values).
    QByteArray preparedBySql(const QByteArray& text);
    // The statements prepared through SQL by name.
    QHash<QString, QString> preparedTexts() const;
    // Runs a statement without values as it stands (a setting of the session); throws on failure.
    void exec(const QByteArray& text);
    // The server process of the session.
    int backendPid() const;
    int roundTrips = 0;

private:
    pg_conn* m_conn = nullptr;
    QHash<QByteArray, QByteArray> m_prepared, m_preparedBySql;
};

// The same on the server in 7 round trips: BEGIN with the posting lock; one read of the number, the names (warehouse,
// partner, goods as master rows) and a queue row of the number; one of the stock rows; the lines; the header; the
// stock rows; COMMIT (and the queue row's mark where one was found).
void saveGoodsIn(Pq& db, const documents::Draft& d, const QString& mask);
void saveGoodsOut(Pq& db, const documents::Draft& d, const QString& mask);

// 全部过帐 of queued goods-out documents on the server, `chunk` documents a transaction in a fixed count of round
// trips each (statements prepared once, values as UTF-8 arrays): the open documents, their lines, whether their
// warehouses and goods are master rows, their stock rows, one UPDATE of the rows and one of the marks of each table.
// Returns how many were posted.
int postGoodsOut(Pq& db, const QStringList& numbers, int chunk);

// Every row of the tables, in key order, as text (numbers at full precision): what two databases must agree on.
// `where` (with its own "?" values) narrows each table to the rows of the work.
QStringList tableRows(const QSqlDatabase& db, const QString& table, const QString& order, const QString& where = {},
                      const QVariantList& values = {});
QStringList tableRows(Lite& db, const QString& table, const QString& order, const QString& where = {},
                      const QStringList& values = {});
// The first difference of two row lists ("" when equal).
QString firstDifference(const QStringList& project, const QStringList& baseline);

} // namespace handsave
