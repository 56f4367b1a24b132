#include "common/listmodel.h"
#include "common/sql.h"
#include "tests/support/testsupport.h"

#include <QSqlDriver>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <sqlite3.h>

// The prepared statements a connection keeps: what a close, a reopen, a loop inside a loop and many texts do to them.
namespace {

// Qt's warnings while it lives, the earlier handler still called.
class Warnings {
public:
    Warnings() {
        s_seen.clear();
        s_previous = qInstallMessageHandler(record);
    }
    ~Warnings() { qInstallMessageHandler(s_previous); }
    QStringList containing(const QString& part) const { return s_seen.filter(part); }

private:
    static void record(QtMsgType type, const QMessageLogContext& context, const QString& message) {
        s_seen << message;
        if (s_previous)
            s_previous(type, context, message);
    }
    static inline QtMessageHandler s_previous = nullptr;
    static inline QStringList s_seen;
};

sqlite3* sqliteHandle(const QSqlDatabase& db) {
    const QVariant v = db.driver()->handle();
    return qstrcmp(v.typeName(), "sqlite3*") == 0 ? *static_cast<sqlite3* const*>(v.constData()) : nullptr;
}

// A table t (id, v) of five rows, on a SQLite file or the test server; connections of its own on the same database.
class StatementCache : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        if (!GetParam()) {
            m_file = std::make_unique<testsupport::TempAccountSet>();
            m_db = m_file->db();
        } else {
            QString why;
            auto server = testsupport::PgServer::get(&why);
            if (!server)
                GTEST_SKIP() << why.toStdString();
            m_pg = std::make_unique<testsupport::PgDatabase>(*server, testsupport::uniqueDatabaseName("cache"));
            m_db = m_pg->db();
        }
        sql::exec(m_db, "CREATE TABLE t (id integer, v integer)");
        for (int id = 1; id <= 5; ++id)
            sql::run(m_db, "INSERT INTO t (id, v) VALUES (?, ?)", {id, id * 10});
    }
    // A connection of its own under `name`, opened as the programs open theirs.
    QSqlDatabase connect(const QString& name) const {
        QSqlDatabase db;
        if (m_file) {
            db = QSqlDatabase::addDatabase("QSQLITE", name);
            db.setDatabaseName(sqliteUri(m_file->path(), false));
            db.setConnectOptions("QSQLITE_OPEN_URI");
        } else {
            db = QSqlDatabase::cloneDatabase(m_db, name);
        }
        EXPECT_TRUE(db.open());
        return db;
    }
    static void remove(const QString& name) {
        QSqlDatabase::database(name, false).close();
        QSqlDatabase::removeDatabase(name);
    }
    // Runs the texts a clerk's window would, through the cache; true when each gave the right answer.
    static bool useCachedTexts(const QSqlDatabase& db) {
        bool right = sql::scalar(db, "SELECT v FROM t WHERE id=?", {3}).toInt() == 30;
        right = sql::scalar(db, "SELECT count(*) FROM t WHERE v>=?", {20}).toInt() == 4 && right;
        sql::Statement update(db, "UPDATE t SET v=v WHERE id=?");
        for (int id = 1; id <= 5; ++id)
            right = update.run(id) == 1 && right;
        return right;
    }

    std::unique_ptr<testsupport::TempAccountSet> m_file;
    std::unique_ptr<testsupport::PgDatabase> m_pg;
    QSqlDatabase m_db;
};

// Closing a connection whose statements were cached leaves nothing that still holds it.
TEST_P(StatementCache, ClosingAConnectionLeavesNothingInUse) {
    Warnings warnings;
    if (m_file) {
        SqliteFile file = SqliteFile::open(m_file->path()); // the programs' own road for a set file
        EXPECT_TRUE(useCachedTexts(file.db()));
        file.close();
    }
    const QString name = QStringLiteral("cache-close-%1").arg(GetParam());
    EXPECT_TRUE(useCachedTexts(connect(name)));
    remove(name);
    EXPECT_TRUE(warnings.containing("still in use").isEmpty())
        << warnings.containing("still in use").join(" | ").toStdString();
}

// A connection closed and opened again, under the same name or on the same object, prepares its texts afresh: it
// never runs a statement of the connection that went.
TEST_P(StatementCache, AConnectionOpenedAgainUnderOneNamePreparesAfresh) {
    const QString name = QStringLiteral("cache-reopen-%1").arg(GetParam());
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        QSqlDatabase db = connect(name);
        ASSERT_TRUE(useCachedTexts(db));
        db.close(); // the same driver opened again
        ASSERT_TRUE(db.open());
        EXPECT_TRUE(useCachedTexts(db));
        if (sqlite3* h = sqliteHandle(db)) {
            // The statement that ran belongs to the connection open now.
            int runs = -1;
            for (sqlite3_stmt* s = sqlite3_next_stmt(h, nullptr); s; s = sqlite3_next_stmt(h, s))
                if (QString::fromUtf8(sqlite3_sql(s))
                        .startsWith("SELECT v FROM t WHERE id=")) // "?" as the driver wrote it
                    runs = sqlite3_stmt_status(s, SQLITE_STMTSTATUS_RUN, 0);
            EXPECT_EQ(runs, 1);
        }
        db = QSqlDatabase();
        remove(name);
    }
}

// A read's callback that runs the same text (a handle of its own, or the very handle) gets a statement of its own:
// the outer read goes on from where it was and ends.
TEST_P(StatementCache, TheSameTextInsideAReadDoesNotRestartIt) {
    const QString text = "SELECT id, v FROM t WHERE id>=? ORDER BY id";
    sql::Statement outer(m_db, text);
    QList<int> visited;
    int inner = 0;
    outer.each(
        [&](const sql::Row& r) {
            visited << int(r.integer(0));
            if (visited.size() > 10)
                throw sql::Error("the outer read started again");
            inner += sql::scalar(m_db, text, {r.integer(0)}).toInt();
            inner += outer.scalar(r.integer(0)).toInt();
            sql::Statement(m_db, text).each([&](const sql::Row&) { ++inner; }, 4);
        },
        1);
    EXPECT_EQ(visited, (QList<int>{1, 2, 3, 4, 5}));
    EXPECT_EQ(inner, 2 * (1 + 2 + 3 + 4 + 5) + 5 * 2);
    // The outer handle reads afresh.
    visited.clear();
    outer.each([&](const sql::Row& r) { visited << int(r.integer(0)); }, 4);
    EXPECT_EQ(visited, (QList<int>{4, 5}));
}

// Texts built from varying lists come and go; a statement used all along stays prepared.
TEST_P(StatementCache, AHotStatementOutlivesManyOthers) {
    const QString hot = "SELECT v AS hot_statement FROM t WHERE id=?";
    // What names the hot statement's preparation: SQLite's own count of its runs, the server's name for it.
    const auto hotStatement = [&]() -> QString {
        if (sqlite3* h = sqliteHandle(m_db)) {
            QStringList found;
            for (sqlite3_stmt* s = sqlite3_next_stmt(h, nullptr); s; s = sqlite3_next_stmt(h, s))
                if (QString::fromUtf8(sqlite3_sql(s)).contains("hot_statement"))
                    found << QString::number(sqlite3_stmt_status(s, SQLITE_STMTSTATUS_RUN, 0));
            return found.join(',');
        }
        QSqlQuery q(m_db);
        EXPECT_TRUE(q.exec("SELECT name FROM pg_prepared_statements WHERE statement LIKE '%hot\\_statement%'"));
        QStringList found;
        while (q.next())
            found << q.value(0).toString();
        return found.join(',');
    };
    const auto prepared = [&]() {
        if (sqlite3* h = sqliteHandle(m_db)) {
            int n = 0;
            for (sqlite3_stmt* s = sqlite3_next_stmt(h, nullptr); s; s = sqlite3_next_stmt(h, s))
                ++n;
            return n;
        }
        QSqlQuery q(m_db);
        EXPECT_TRUE(q.exec("SELECT count(*) FROM pg_prepared_statements") && q.next());
        return q.value(0).toInt();
    };
    int hotRuns = 0;
    EXPECT_EQ(sql::scalar(m_db, hot, {2}).toInt(), 20);
    ++hotRuns;
    const QString first = hotStatement();
    ASSERT_FALSE(first.isEmpty());
    for (int i = 0; i < 700; ++i) {
        EXPECT_EQ(sql::scalar(m_db, QStringLiteral("SELECT v + %1 FROM t WHERE id=?").arg(i), {1}).toInt(), 10 + i);
        if (i % 10 == 0) {
            EXPECT_EQ(sql::scalar(m_db, hot, {2}).toInt(), 20);
            ++hotRuns;
        }
    }
    if (sqliteHandle(m_db))
        EXPECT_EQ(hotStatement().toStdString(), std::to_string(hotRuns)); // prepared once, run every time
    else
        EXPECT_EQ(hotStatement().toStdString(), first.toStdString());
    EXPECT_LE(prepared(), 300); // the others went: the cache does not grow without end
}

// A handle whose statement many other texts pushed out of the cache, used after its connection was closed and
// opened again (as a lost server connection is), prepares its text anew on the connection open now.
TEST_P(StatementCache, AHandleWhoseStatementWasPushedOutPreparesAfreshAfterAReopen) {
    const QString name = QStringLiteral("cache-evicted-%1").arg(GetParam());
    QSqlDatabase db = connect(name);
    {
        sql::Statement held(db, "SELECT v FROM t WHERE id=?");
        EXPECT_EQ(held.scalar(2).toInt(), 20);
        for (int i = 0; i < 300; ++i)
            ASSERT_EQ(sql::scalar(db, QStringLiteral("SELECT v + %1 FROM t WHERE id=?").arg(i), {1}).toInt(), 10 + i);
        db.close();
        ASSERT_TRUE(db.open());
        EXPECT_EQ(sql::scalar(db, "SELECT count(*) FROM t").toInt(), 5); // the cache learns of the new opening
        try {
            EXPECT_EQ(held.scalar(3).toInt(), 30);
        } catch (const sql::Error& e) {
            ADD_FAILURE() << e.text().toStdString();
        }
    }
    db = QSqlDatabase();
    remove(name);
}

// Another program gives a table a column after a statement reading all its columns was prepared (the server then
// refuses the prepared statement: its result changed). On every road through the cache the statement is prepared
// again and runs, with the new column. Inside a transaction the refusal has ended the transaction: it fails, and the
// statement runs again in the next one.
TEST_P(StatementCache, AStatementOverATableGivenAColumnMeanwhileRunsAgain) {
    const QString name = QStringLiteral("cache-changed-%1").arg(GetParam());
    QSqlDatabase other = connect(name);
    const struct {
        const char* name;
        std::function<int(const QSqlDatabase&)> columns; // the columns of row 3 as the road reads them
    } roads[] = {
        {"rows",
         [](const QSqlDatabase& db) { return int(sql::rows(db, "SELECT * FROM t WHERE id=?", {3}).first().count()); }},
        {"a loop's handle",
         [](const QSqlDatabase& db) {
             int n = 0;
             sql::Statement read(db, "SELECT * FROM t WHERE id=? ORDER BY id");
             read.each([&n](const sql::Row& r) { n = r.count(); }, 3);
             return n;
         }},
        {"a list",
         [](const QSqlDatabase& db) {
             sql::ListModel list;
             list.open(db, "SELECT * FROM t WHERE id<=? ORDER BY id", {3});
             return list.rowCount() == 3 ? list.columnCount() : -1;
         }},
        {"a write that reads its row back",
         [](const QSqlDatabase& db) {
             int n = 0;
             sql::Statement write(db, "UPDATE t SET v=v WHERE id=? RETURNING *");
             write.each([&n](const sql::Row& r) { n = r.count(); }, 3);
             return n;
         }},
    };
    int columns = 2;
    for (const auto& road : roads) {
        SCOPED_TRACE(road.name);
        ASSERT_EQ(road.columns(m_db), columns);
        sql::exec(other, QStringLiteral("ALTER TABLE t ADD COLUMN later%1 integer").arg(++columns));
        try {
            EXPECT_EQ(road.columns(m_db), columns);
        } catch (const sql::Error& e) {
            ADD_FAILURE() << e.text().toStdString();
        }
        sql::exec(other, QStringLiteral("ALTER TABLE t ADD COLUMN later%1 integer").arg(++columns));
        {
            sql::Transaction tx(m_db);
            if (GetParam())
                EXPECT_THROW(road.columns(m_db), sql::Error);
            else
                EXPECT_EQ(road.columns(m_db), columns); // SQLite prepares it again itself
        }
        sql::Transaction tx(m_db);
        EXPECT_EQ(road.columns(m_db), columns);
        tx.commit();
    }
    other = QSqlDatabase();
    remove(name);
}

// A list read under a snapshot after another program gave its table a column reads again, as of the snapshot's own
// moment (nothing was written); a writing transaction that meets it is refused in words, and goes through when tried
// again.
TEST_P(StatementCache, AListReadUnderASnapshotOverATableGivenAColumnMeanwhileReadsAgain) {
    const QString name = QStringLiteral("cache-snapshot-%1").arg(GetParam());
    QSqlDatabase other = connect(name);
    const QString list = "SELECT * FROM t WHERE id<=? ORDER BY id";
    sql::ListModel shown;
    shown.open(m_db, list, {9});
    ASSERT_EQ(shown.columnCount(), 2);
    const auto write = [this] {
        int n = 0;
        sql::Statement w(m_db, "UPDATE t SET v=v WHERE id=? RETURNING *");
        w.each([&n](const sql::Row& r) { n = r.count(); }, 3);
        return n;
    };
    ASSERT_EQ(write(), 2);
    sql::exec(other, "CREATE TABLE u (id integer)");
    sql::exec(other, "ALTER TABLE t ADD COLUMN later integer");
    {
        sql::Snapshot together(m_db);
        EXPECT_EQ(sql::scalar(m_db, "SELECT count(*) FROM u").toInt(), 0); // the moment of the reads
        if (GetParam()) // a file's reader holds the whole file: no other program writes meanwhile
            sql::exec(other, "INSERT INTO t (id, v) VALUES (6, 60)");
        try {
            shown.open(m_db, list, {9});
            EXPECT_EQ(shown.columnCount(), 3);
            EXPECT_EQ(shown.rowCount(), 5);
            EXPECT_EQ(sql::scalar(m_db, "SELECT count(*) FROM t").toInt(), 5);
        } catch (const sql::Error& e) {
            ADD_FAILURE() << e.text().toStdString();
        }
    }
    sql::exec(other, "ALTER TABLE t ADD COLUMN later2 integer");
    {
        sql::Transaction tx(m_db);
        if (GetParam()) {
            try {
                write();
                ADD_FAILURE() << "the write went through a transaction the server ended";
            } catch (const sql::Error& e) {
                EXPECT_EQ(e.text().toStdString(), "数据表刚被其他程序增加了栏目，这次操作没有完成，请再试一次！");
            }
        }
    }
    sql::Transaction tx(m_db);
    EXPECT_EQ(write(), 4);
    tx.commit();
    other = QSqlDatabase();
    remove(name);
}

INSTANTIATE_TEST_SUITE_P(Engines, StatementCache, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "PostgreSQL" : "SQLite"; });

} // namespace
