#include "common/listmodel.h"
#include "common/settings.h"
#include "common/sql.h"
#include "common/sqlitefile.h"
#include "scripts/datagen/datagen.h"
#include "tests/support/testsupport.h"

#include <QSignalSpy>
#include <QSqlDriver>
#include <QSqlField>
#include <gtest/gtest.h>
#include <memory>
#include <sqlite3.h>

// The read-only list model: its cells and fields as the driver's own query gives them, its lazy fetch and its use of
// the connection's prepared statement.
namespace {

sqlite3* sqliteHandle(const QSqlDatabase& db) {
    const QVariant v = db.driver()->handle();
    return qstrcmp(v.typeName(), "sqlite3*") == 0 ? *static_cast<sqlite3* const*>(v.constData()) : nullptr;
}

std::string show(const QVariant& v) {
    return QStringLiteral("%1 %2%3")
        .arg(QString::fromLatin1(v.metaType().name() ? v.metaType().name() : "invalid"), v.toString(),
             v.isNull() ? QStringLiteral(" (null)") : QString())
        .toStdString();
}

// A table of codes, names and amounts on a SQLite file or the test server, with NULLs among them.
class ListModelTest : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        if (!GetParam()) {
            m_file = std::make_unique<testsupport::TempAccountSet>();
            m_db = m_file->db();
            sql::exec(m_db, "CREATE TABLE t (id INTEGER, bm TEXT COLLATE NOCASE, sl REAL, note TEXT)");
        } else {
            QString why;
            auto server = testsupport::PgServer::get(&why);
            if (!server)
                GTEST_SKIP() << why.toStdString();
            m_pg = std::make_unique<testsupport::PgDatabase>(*server, testsupport::uniqueDatabaseName("listmodel"));
            m_db = m_pg->db();
            sql::exec(m_db, "CREATE TABLE t (id integer, bm text, sl double precision, note text)");
        }
        const QVariant nullText(QMetaType::fromType<QString>()), nullReal(QMetaType::fromType<double>());
        const QList<QVariantList> rows{{1, "G001", 2.5, "胶装笔记本"},
                                       {2, "g002", nullReal, ""},
                                       {3, nullText, -7.0, nullText},
                                       {4, "G004", 1e15 + 0.5, "电工胶布 \"卷\""},
                                       {5, "G005", 0.1, "x"}};
        for (const QVariantList& r : rows)
            sql::run(m_db, "INSERT INTO t (id, bm, sl, note) VALUES (?, ?, ?, ?)", r);
    }
    bool onSqlite() const { return m_file != nullptr; }
    void addRows(int from, int to) {
        sql::Transaction tx(m_db);
        sql::Statement insert(m_db, "INSERT INTO t (id, bm, sl, note) VALUES (?, ?, ?, ?)");
        for (int id = from; id <= to; ++id)
            insert.run(id, QStringLiteral("B%1").arg(id), id * 0.5, QStringLiteral("第%1行").arg(id));
        tx.commit();
    }
    std::unique_ptr<testsupport::TempAccountSet> m_file;
    std::unique_ptr<testsupport::PgDatabase> m_pg;
    QSqlDatabase m_db;
};

// Every cell, field name and header of a list is what the driver's own query gives for the same statement: the
// same value of the same kind, NULL as a null value.
TEST_P(ListModelTest, CellsAndFieldsAreWhatTheDriverGives) {
    struct Case {
        const char* name;
        QString statement;
        QVariantList values;
        int rows;
    };
    const Case cases[] = {
        {"the whole table", "SELECT * FROM t ORDER BY id", {}, 5},
        {"expressions and aliases",
         "SELECT id * 2 AS twice, sl + 1 AS more, bm || 'x' AS \"tagged\", "
         "count(*) OVER () AS n FROM t ORDER BY id",
         {},
         5},
        {"bound values", "SELECT bm, sl FROM t WHERE id >= ? AND id <> ? ORDER BY id DESC", {2, 4}, 3},
        {"no rows", "SELECT id, bm, sl FROM t WHERE id < ?", {0}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sql::ListModel model;
        model.open(m_db, c.statement, c.values);
        QSqlQuery q(m_db);
        ASSERT_TRUE(q.prepare(c.statement));
        for (const QVariant& v : c.values)
            q.addBindValue(v);
        ASSERT_TRUE(q.exec());
        const QSqlRecord shape = q.record();
        ASSERT_EQ(model.columnCount(), shape.count());
        EXPECT_FALSE(model.canFetchMore());
        for (int col = 0; col < shape.count(); ++col) {
            EXPECT_EQ(model.record().fieldName(col), shape.fieldName(col));
            EXPECT_EQ(model.headerData(col, Qt::Horizontal).toString(), shape.fieldName(col));
            EXPECT_EQ(model.fieldIndex(shape.fieldName(col).toUpper()), col);
        }
        int row = 0;
        for (; q.next(); ++row) {
            ASSERT_LT(row, model.rowCount());
            for (int col = 0; col < shape.count(); ++col) {
                SCOPED_TRACE(shape.fieldName(col).toStdString() + " of row " + std::to_string(row));
                const QVariant expected = q.value(col);
                for (int role : {int(Qt::DisplayRole), int(Qt::EditRole)}) {
                    const QVariant cell = model.data(model.index(row, col), role);
                    EXPECT_EQ(cell.metaType(), expected.metaType()) << show(cell) << " / " << show(expected);
                    EXPECT_EQ(cell.isNull(), expected.isNull()) << show(cell) << " / " << show(expected);
                    EXPECT_EQ(cell, expected) << show(cell) << " / " << show(expected);
                }
                EXPECT_EQ(model.record(row).value(shape.fieldName(col)), expected);
            }
            EXPECT_FALSE(model.data(model.index(row, 0), Qt::ToolTipRole).isValid());
        }
        EXPECT_EQ(row, c.rows);
        EXPECT_EQ(model.rowCount(), c.rows);
        EXPECT_TRUE(model.record(c.rows).value(0).isNull()); // past the rows: the fields only
    }
}

// On a SQLite file a whole number reads as a qlonglong, a REAL as a double (also one with no fraction), a text as
// a QString and a NULL as a null value whatever the column: the grids' formatters go by these kinds.
TEST_P(ListModelTest, NumbersTextsAndNullsKeepTheirKinds) {
    if (!onSqlite())
        GTEST_SKIP() << "the server's kinds are its driver's; compared cell by cell above";
    sql::ListModel model;
    model.open(m_db, "SELECT id, bm, sl, note FROM t ORDER BY id");
    ASSERT_EQ(model.rowCount(), 5);
    struct Cell {
        int row;
        const char* field;
        QMetaType kind;
        QVariant value;
    };
    const Cell cells[] = {
        {0, "id", QMetaType::fromType<qlonglong>(), 1LL},
        {0, "bm", QMetaType::fromType<QString>(), "G001"},
        {0, "sl", QMetaType::fromType<double>(), 2.5},
        {0, "note", QMetaType::fromType<QString>(), "胶装笔记本"},
        {1, "sl", QMetaType::fromType<QString>(), {}},
        {1, "note", QMetaType::fromType<QString>(), ""},
        {2, "bm", QMetaType::fromType<QString>(), {}},
        {2, "sl", QMetaType::fromType<double>(), -7.0},
        {3, "sl", QMetaType::fromType<double>(), 1e15 + 0.5},
        {3, "note", QMetaType::fromType<QString>(), "电工胶布 \"卷\""},
    };
    for (const Cell& c : cells) {
        SCOPED_TRACE(std::string(c.field) + " of row " + std::to_string(c.row));
        const QVariant v = model.record(c.row).value(QString::fromLatin1(c.field));
        EXPECT_EQ(v.metaType(), c.kind) << show(v);
        EXPECT_EQ(v.isNull(), !c.value.isValid()) << show(v);
        if (c.value.isValid()) {
            EXPECT_EQ(v, c.value) << show(v);
        }
    }
    // The fields' kinds as declared.
    EXPECT_EQ(model.record().field("id").metaType(), QMetaType::fromType<int>());
    EXPECT_EQ(model.record().field("sl").metaType(), QMetaType::fromType<double>());
    EXPECT_EQ(model.record().field("bm").metaType(), QMetaType::fromType<QString>());
}

// A list fetched as its grid scrolls holds a batch, reads the next as asked, announces each batch's rows and ends
// with the same rows a whole read holds; titles given to its columns stay across a new run.
TEST_P(ListModelTest, ALazyListFetchesBatchesAsAsked) {
    addRows(6, 600);
    const QString text = "SELECT id, bm, sl, note FROM t WHERE id >= ? ORDER BY id";
    sql::ListModel whole;
    whole.open(m_db, text, {3});
    ASSERT_EQ(whole.rowCount(), 598);
    sql::ListModel lazy;
    lazy.open(m_db, text, {3}, true);
    ASSERT_TRUE(lazy.setHeaderData(1, Qt::Horizontal, "货品编码"));
    EXPECT_EQ(lazy.rowCount(), sql::ListModel::kBatch);
    EXPECT_TRUE(lazy.canFetchMore());
    QSignalSpy inserted(&lazy, &QAbstractItemModel::rowsInserted);
    lazy.fetchMore();
    EXPECT_EQ(lazy.rowCount(), 2 * sql::ListModel::kBatch);
    ASSERT_EQ(inserted.count(), 1);
    EXPECT_EQ(inserted.at(0).at(1).toInt(), sql::ListModel::kBatch);
    EXPECT_EQ(inserted.at(0).at(2).toInt(), 2 * sql::ListModel::kBatch - 1);
    sql::fetchAll(lazy);
    EXPECT_FALSE(lazy.canFetchMore());
    ASSERT_EQ(lazy.rowCount(), whole.rowCount());
    for (int r = 0; r < whole.rowCount(); ++r)
        for (int c = 0; c < whole.columnCount(); ++c)
            ASSERT_EQ(lazy.value(r, c), whole.value(r, c)) << r << "," << c;
    EXPECT_TRUE(lazy.lastError().isNull());

    lazy.open(m_db, text, {590}, true);
    EXPECT_EQ(lazy.rowCount(), 11);
    EXPECT_FALSE(lazy.canFetchMore());
    EXPECT_EQ(lazy.headerData(1, Qt::Horizontal).toString(), "货品编码");
    EXPECT_EQ(lazy.headerData(2, Qt::Horizontal).toString(), "sl");
    lazy.clear();
    EXPECT_EQ(lazy.columnCount(), 0);
    EXPECT_EQ(lazy.rowCount(), 0);
}

// A list fetched as its grid scrolls ends with the rows a whole read of its statement holds, in the same order, for
// lists read by the keys of their rows (orders, conditions with subqueries and quoted keywords, aliases) and for
// statements that cannot be read so (aggregates, window functions, grouping, limits, an order by place).
TEST_P(ListModelTest, ALazyListEndsWithTheRowsAWholeReadHolds) {
    addRows(6, 600);
    const std::pair<const char*, QVariantList> cases[] = {
        {"SELECT * FROM t ORDER BY id DESC", {}},
        {"SELECT * FROM t", {}},
        {"select id, bm as code, sl FROM t where note <> 'x ORDER BY (' or note is null order by sl desc, id", {}},
        {"SELECT id, sl FROM t WHERE id IN (SELECT id FROM t WHERE sl > ?) ORDER BY bm", {100.0}},
        {"SELECT count(*) AS n, max(id) FROM t", {}},
        {"SELECT id, count(*) OVER () AS n FROM t ORDER BY id", {}},
        {"SELECT bm, count(*) FROM t GROUP BY bm ORDER BY bm", {}},
        {"SELECT id, bm FROM t ORDER BY 2 DESC", {}},
        {"SELECT id FROM t ORDER BY id LIMIT 300", {}},
        {"SELECT DISTINCT bm FROM t ORDER BY bm", {}},
    };
    for (const auto& [statement, values] : cases) {
        SCOPED_TRACE(statement);
        sql::ListModel whole, lazy;
        whole.open(m_db, statement, values);
        lazy.open(m_db, statement, values, true);
        EXPECT_LE(lazy.rowCount(), sql::ListModel::kBatch);
        sql::fetchAll(lazy);
        ASSERT_EQ(lazy.rowCount(), whole.rowCount());
        ASSERT_EQ(lazy.columnCount(), whole.columnCount());
        for (int c = 0; c < whole.columnCount(); ++c)
            EXPECT_EQ(lazy.record().fieldName(c), whole.record().fieldName(c));
        for (int r = 0; r < whole.rowCount(); ++r)
            for (int c = 0; c < whole.columnCount(); ++c)
                ASSERT_EQ(lazy.value(r, c), whole.value(r, c)) << r << "," << c;
    }
}

// Running a list again runs the statement the connection prepared the first time, also after a lazy read left
// it open; a second list of the same text meanwhile reads on a statement of its own.
TEST_P(ListModelTest, RunningAListAgainUsesThePreparedStatement) {
    addRows(6, 600);
    const QString text = "SELECT id, bm AS listed_code FROM t WHERE id <= ? ORDER BY id";
    // What names the list's preparation: SQLite's count of each one's runs, the server's name for each.
    const auto preparations = [&]() {
        QStringList found;
        if (sqlite3* h = sqliteHandle(m_db)) {
            for (sqlite3_stmt* s = sqlite3_next_stmt(h, nullptr); s; s = sqlite3_next_stmt(h, s))
                if (QString::fromUtf8(sqlite3_sql(s)).contains("listed_code"))
                    found << QString::number(sqlite3_stmt_status(s, SQLITE_STMTSTATUS_RUN, 0));
            return found;
        }
        QSqlQuery q(m_db);
        EXPECT_TRUE(q.exec("SELECT name FROM pg_prepared_statements WHERE statement LIKE '%listed\\_code%'"));
        while (q.next())
            found << q.value(0).toString();
        return found;
    };
    sql::ListModel model;
    model.open(m_db, text, {3});
    const QStringList first = preparations();
    ASSERT_EQ(first.size(), 1);
    model.open(m_db, text, {600}, true);
    EXPECT_EQ(model.rowCount(), sql::ListModel::kBatch);
    sql::ListModel other;
    other.open(m_db, text, {2});
    EXPECT_EQ(other.rowCount(), 2);
    model.open(m_db, text, {5});
    EXPECT_EQ(model.rowCount(), 5);
    EXPECT_EQ(model.value(4, 1).toString(), "G005");
    const QStringList now = preparations();
    if (onSqlite()) {
        EXPECT_TRUE(now.contains("3")) << now.join(',').toStdString(); // one statement ran all three of the lists
    } else {
        EXPECT_TRUE(now.contains(first.first())) << now.join(',').toStdString();
    }
}

// A statement that cannot run throws the database's error and leaves the list as it was.
TEST_P(ListModelTest, AStatementThatCannotRunThrowsAndLeavesTheList) {
    sql::ListModel model;
    model.open(m_db, "SELECT id, bm FROM t WHERE id >= ? ORDER BY id", {4});
    ASSERT_EQ(model.rowCount(), 2);
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    const std::pair<const char*, QVariantList> failing[] = {
        {"SELECT nothing FROM t", {}},
        {"SELECT id FROM no_such_table", {}},
        {"SELECT id FROM t WHERE id = ?", {1, 2}},
    };
    for (const auto& [statement, values] : failing) {
        SCOPED_TRACE(statement);
        EXPECT_THROW(model.open(m_db, statement, values), sql::Error);
        ASSERT_EQ(model.rowCount(), 2);
        EXPECT_EQ(model.columnCount(), 2);
        EXPECT_EQ(model.record(1).value("bm").toString(), "G005");
    }
    EXPECT_EQ(reset.count(), 0);
    model.open(m_db, "SELECT id FROM t WHERE id = ?", {2}); // the connection serves the next list
    EXPECT_EQ(model.rowCount(), 1);
    EXPECT_EQ(reset.count(), 1);
}

// A long list shown part-scrolled holds nothing open on the set: another program's save lands at once (on a SQLite
// file without waiting for a lock, on the server without waiting for the table), and the list then scrolls to its
// end showing the rows it listed as they are now, a row deleted meanwhile left out, a row saved since left to 刷新.
TEST_P(ListModelTest, AListShownHoldsNoReadAndScrollsToTheRowsItListed) {
    testsupport::ProgramFolder folder;
    settings::setValue("server/lock_timeout_seconds", "2"); // a hang guard: the other program never waits here
    if (!onSqlite())
        datagen::createSchema(m_db, schema::Database::AccountSet);
    {
        sql::Transaction tx(m_db);
        sql::Statement insert(m_db, "INSERT INTO 入库信息表 (djbh, hjje, zy) VALUES (?, ?, '')");
        for (int i = 1; i <= 600; ++i)
            insert.run(QStringLiteral("RKD-%1").arg(i, 4, 10, QLatin1Char('0')), double(i));
        tx.commit();
    }
    // The other program: a connection of its own, opened as the programs open theirs.
    QString whyNot;
    const std::unique_ptr<testsupport::OtherConnection> otherProgram =
        onSqlite()
            ? std::make_unique<testsupport::OtherConnection>(m_file->path())
            : std::make_unique<testsupport::OtherConnection>(*testsupport::PgServer::get(&whyNot), m_db.databaseName());
    const QSqlDatabase other = otherProgram->db();

    sql::ListModel list;
    list.open(m_db, "SELECT * FROM 入库信息表 WHERE hjje >= ? ORDER BY hjje DESC", {2.0}, true);
    list.fetchMore(); // scrolled a little
    ASSERT_EQ(list.rowCount(), 2 * sql::ListModel::kBatch);
    const int waits = otherProgram->busyWaits();
    EXPECT_NO_THROW({
        sql::Transaction tx(other);
        if (!onSqlite()) // the table itself, as a change of its columns takes it
            sql::exec(other, "LOCK TABLE 入库信息表 IN ACCESS EXCLUSIVE MODE");
        sql::run(other, "INSERT INTO 入库信息表 (djbh, hjje, zy) VALUES ('RKD-NEW', 1000, '')");
        sql::run(other, "UPDATE 入库信息表 SET zy = '改过' WHERE djbh = 'RKD-0050'");
        sql::run(other, "DELETE FROM 入库信息表 WHERE djbh = 'RKD-0040'");
        tx.commit();
    });
    EXPECT_EQ(otherProgram->busyWaits(), waits) << "the save waited for the list";

    sql::fetchAll(list);
    ASSERT_EQ(list.rowCount(), 598) << "599 listed, one deleted since";
    EXPECT_EQ(list.record(0).value("djbh").toString(), "RKD-0600");
    const int zy = list.fieldIndex("zy");
    for (int r = 0; r < list.rowCount(); ++r) {
        const QString number = list.record(r).value("djbh").toString();
        const int expected = 600 - r - (600 - r <= 40 ? 1 : 0);
        ASSERT_EQ(number, QStringLiteral("RKD-%1").arg(expected, 4, 10, QLatin1Char('0'))) << r;
        EXPECT_EQ(list.value(r, zy).toString(), expected == 50 ? "改过" : "") << r;
    }
    list.open(m_db, "SELECT * FROM 入库信息表 WHERE hjje >= ? ORDER BY hjje DESC", {2.0}, true); // 刷新
    EXPECT_EQ(list.record(0).value("djbh").toString(), "RKD-NEW");
}

INSTANTIATE_TEST_SUITE_P(Engines, ListModelTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "PostgreSQL" : "SQLite"; });

} // namespace
