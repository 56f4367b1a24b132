/*
 * Tests sql::RowStream and sql::roundedAmount on SQLite and, when a server is reachable,
 * PostgreSQL, then a lost server connection. The StatementReads fixture builds the same table t on
 * whichever engine its parameter picks; its tests check the typed getters, null handling, the
 * statement counter, and that rounding done in SQL gives the very double num::roundAmount gives.
 * The last test ends its own backend from a second connection and expects one ConnectionLost error
 * followed by a working reconnect.
 */
#include "common/number.h"
#include "common/sql.h"
#include "tests/support/testsupport.h"

#include <gtest/gtest.h>
#include <memory>

namespace {

// A table of texts and numbers on either engine.
class StatementReads : public ::testing::TestWithParam<bool> {
protected:
    // false selects a temporary SQLite set and true a fresh PostgreSQL database; on SQLite, name
    // uses NOCASE.
    void SetUp() override {
        if (!GetParam()) {
            m_file = std::make_unique<testsupport::TempAccountSet>();
            m_db = m_file->db();
            sql::exec(m_db, "CREATE TABLE t (id INTEGER, name TEXT COLLATE NOCASE, v REAL)");
            return;
        }
        QString why;
        auto server = testsupport::PgServer::get(&why);
        // Without a server the PostgreSQL half is skipped with the reason rather than failed.
        if (!server)
            GTEST_SKIP() << why.toStdString();
        m_pg = std::make_unique<testsupport::PgDatabase>(*server, testsupport::uniqueDatabaseName("rowstream"));
        m_db = m_pg->db();
        sql::exec(m_db, "CREATE TABLE t (id integer, name text, v double precision)");
    }
    void row(int id, const QVariant& name, const QVariant& v) {
        sql::run(m_db, "INSERT INTO t (id, name, v) VALUES (?, ?, ?)", {id, name, v});
    }
    // m_file and m_pg own the database, and m_db is only a handle into whichever was made;
    // declared last, it is destroyed before its owner.
    std::unique_ptr<testsupport::TempAccountSet> m_file;
    std::unique_ptr<testsupport::PgDatabase> m_pg;
    QSqlDatabase m_db;
};

TEST_P(StatementReads, RowStreamReadsTextsNumbersAndNulls) {
    row(1, "仓库甲", 2.5);
    row(2, "", QVariant(QMetaType::fromType<double>()));
    row(3, QVariant(QMetaType::fromType<QString>()), -7);
    row(4, "不读", 1);
    // Opening a stream must count as exactly one statement, checked through the counter's
    // difference.
    const qint64 before = sql::statementCount();
    // IS DISTINCT FROM keeps row 3, whose name is NULL and would be dropped by name<>?; row 4 is
    // excluded by its name.
    sql::RowStream q(m_db, "SELECT id, name, v FROM t WHERE id<=? AND name IS DISTINCT FROM ? ORDER BY id",
                     {3, QStringLiteral("不读")});
    EXPECT_EQ(sql::statementCount(), before + 1);
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.integer(0), 1);
    EXPECT_EQ(q.text(1), "仓库甲");
    // utf8 gives the raw bytes of the text column.
    EXPECT_EQ(q.utf8(1).toByteArray(), QByteArray("仓库甲"));
    EXPECT_EQ(q.real(2), 2.5);
    ASSERT_TRUE(q.next());
    // Empty text is not null, while a null real reads back as 0.
    EXPECT_FALSE(q.isNull(1));
    EXPECT_TRUE(q.text(1).isEmpty());
    EXPECT_TRUE(q.isNull(2));
    EXPECT_EQ(q.real(2), 0);
    ASSERT_TRUE(q.next());
    EXPECT_TRUE(q.isNull(1));
    EXPECT_TRUE(q.utf8(1).isEmpty());
    EXPECT_EQ(q.real(2), -7);
    EXPECT_FALSE(q.next());
    // A bad statement throws from the constructor, before any next.
    EXPECT_THROW(sql::RowStream(m_db, "SELECT nothing FROM t"), sql::Error);
}

TEST_P(StatementReads, AmountsRoundInStatementsAsTheProgramRoundsThem) {
    // Halves in their decimal form (2.675 is stored a little below), halves held exactly, plain values, both
    // signs, the large and the tiny.
    const double values[] = {2.675, 1.005, 10.125,    -2.675, 0.285, 1.115,        123456.785, 0.5,       1.5,
                             2.5,   -0.5,  0.0049999, 1e-9,   -1e-9, 99999999.995, 1234.5678,  0.1 + 0.2, 0};
    int id = 0;
    for (double v : values)
        row(++id, "", v);
    // A null row: the rounded column must stay null, which the loop checks first.
    row(++id, "", QVariant(QMetaType::fromType<double>()));
    for (int decimals : {0, 2, 3}) {
        // roundedAmount returns SQL text for the engine of m_db, spliced into the select list.
        sql::RowStream q(m_db, "SELECT v, " + sql::roundedAmount(m_db, "v", decimals) + " FROM t ORDER BY id");
        while (q.next()) {
            if (q.isNull(0)) {
                EXPECT_TRUE(q.isNull(1));
                continue;
            }
            // The very number, not one a bit off: stored figures are compared as they are.
            EXPECT_EQ(q.real(1), num::roundAmount(q.real(0), decimals)) << q.real(0) << " to " << decimals;
        }
    }
}

// Each instance is named by the engine it runs on.
INSTANTIATE_TEST_SUITE_P(Engines, StatementReads, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "PostgreSQL" : "SQLite"; });

} // namespace

namespace {

// A row stream on a server connection that went says so as every statement does, and the next action opens the
// connection again.
TEST(RowStream, ALostServerConnectionIsSaidAndOpenedAgain) {
    // Binds server, or skips the test when no PostgreSQL server is available.
    SKIP_WITHOUT_PG(server);
    testsupport::ProgramFolder folder;
    testsupport::PgDatabase victim(*server, testsupport::uniqueDatabaseName("rowstream_lost"));
    sql::exec(victim.db(), "CREATE TABLE t (id integer)");
    sql::run(victim.db(), "INSERT INTO t (id) VALUES (?)", {7});
    // The victim connection's backend pid, so the second connection can end it.
    const int pid = sql::scalar(victim.db(), "SELECT pg_backend_pid()").toInt();
    {
        testsupport::PgDatabase other(*server, testsupport::uniqueDatabaseName("rowstream_killer"));
        ASSERT_TRUE(sql::scalar(other.db(), "SELECT pg_terminate_backend(?)", {pid}).toBool());
        // Polls up to 500 times until pg_stat_activity no longer lists the pid, so the read below
        // meets a closed connection.
        for (int i = 0; i < 500; ++i) // the backend is gone, not about to go
            if (sql::scalar(other.db(), "SELECT count(*) FROM pg_stat_activity WHERE pid=?", {pid}).toInt() == 0)
                break;
    }
    // The first statement must fail with ConnectionLost and the shared cause text.
    try {
        sql::RowStream rows(victim.db(), "SELECT id FROM t WHERE id>?", {0});
        ADD_FAILURE() << "a read on a lost connection succeeded";
    } catch (const sql::Error& e) {
        EXPECT_EQ(e.cause(), sql::Error::Cause::ConnectionLost);
        EXPECT_EQ(e.text(), dberror::causeText(sql::Error::Cause::ConnectionLost));
    }
    // The next statement on the same handle opens the connection again and reads the row.
    sql::RowStream again(victim.db(), "SELECT id FROM t WHERE id>?", {0});
    ASSERT_TRUE(again.next());
    EXPECT_EQ(again.integer(0), 7);
    EXPECT_FALSE(again.next());
}

} // namespace
