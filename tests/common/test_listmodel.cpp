#include "common/dberror.h"
#include "common/driver.h"
#include "common/exactsum.h"
#include "common/listmodel.h"
#include "common/settings.h"
#include "common/setupgrade.h"
#include "common/sql.h"
#include "common/sqlitefile.h"
#include "scripts/datagen/datagen.h"
#include "tests/support/testsupport.h"

#include <QSignalSpy>
#include <QSqlDriver>
#include <QSqlField>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <malloc.h>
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

// The same value: equal, or both a double's NaN (which equals nothing).
bool same(const QVariant& a, const QVariant& b) {
    if (a.typeId() == QMetaType::Double && b.typeId() == QMetaType::Double && std::isnan(a.toDouble()))
        return std::isnan(b.toDouble());
    return a == b;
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
    // The other program: a connection of its own to the same set, opened as the programs open theirs.
    std::unique_ptr<testsupport::OtherConnection> otherProgramOnTheSet() const {
        QString whyNot;
        if (onSqlite())
            return std::make_unique<testsupport::OtherConnection>(m_file->path());
        return std::make_unique<testsupport::OtherConnection>(*testsupport::PgServer::get(&whyNot),
                                                              m_db.databaseName());
    }
    // Goods-in headers numbered from `from` to `to`, each of the amount given.
    void addHeaders(int from, int to, double amount) {
        sql::Transaction tx(m_db);
        sql::Statement insert(m_db, "INSERT INTO 入库信息表 (djbh, hjje, zy) VALUES (?, ?, '')");
        for (int i = from; i <= to; ++i)
            insert.run(QStringLiteral("RKD-%1").arg(i, 4, 10, QLatin1Char('0')), amount);
        tx.commit();
    }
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
    std::vector<Case> cases = {
        {"the whole table", "SELECT * FROM t ORDER BY id", {}, 5},
        {"expressions and aliases",
         "SELECT id * 2 AS twice, sl + 1 AS more, bm || 'x' AS \"tagged\", "
         "count(*) OVER () AS n FROM t ORDER BY id",
         {},
         5},
        {"bound values", "SELECT bm, sl FROM t WHERE id >= ? AND id <> ? ORDER BY id DESC", {2, 4}, 3},
        {"no rows", "SELECT id, bm, sl FROM t WHERE id < ?", {0}, 0},
    };
    if (!onSqlite()) // every kind of value a server gives, at its edges, and a NULL of each
        cases.push_back({"the server's kinds", testsupport::serverKindsStatement(), {}, 3});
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
                    EXPECT_TRUE(same(cell, expected)) << show(cell) << " / " << show(expected);
                }
                EXPECT_TRUE(same(model.record(row).value(shape.fieldName(col)), expected));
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
        EXPECT_TRUE(now.contains("4")) << now.join(',').toStdString(); // one statement ran all four of the lists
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
    const std::unique_ptr<testsupport::OtherConnection> otherProgram = otherProgramOnTheSet();
    const QSqlDatabase other = otherProgram->db();

    sql::List listed;
    listed.table = "入库信息表";
    listed.where = "hjje >= ?";
    listed.values = {1.5};
    listed.order = "hjje DESC";
    sql::ListModel list;
    // Long enough to be read by its keys: listed after the others.
    const int last = sql::ListModel::kWhole + 100;
    addHeaders(601, last, 1.5);
    list.open(m_db, listed);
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

    while (list.canFetchMore())
        list.fetchMore();
    ASSERT_EQ(list.rowCount(), last - 2) << "one deleted since";
    EXPECT_EQ(list.record(0).value("djbh").toString(), "RKD-0600");
    const int zy = list.fieldIndex("zy");
    for (int r = 598; r < list.rowCount(); ++r)
        ASSERT_EQ(list.record(r).value("djbh").toString(),
                  QStringLiteral("RKD-%1").arg(601 + r - 598, 4, 10, QLatin1Char('0')));
    for (int r = 0; r < 598; ++r) {
        const QString number = list.record(r).value("djbh").toString();
        const int expected = 600 - r - (600 - r <= 40 ? 1 : 0);
        ASSERT_EQ(number, QStringLiteral("RKD-%1").arg(expected, 4, 10, QLatin1Char('0'))) << r;
        EXPECT_EQ(list.value(r, zy).toString(), expected == 50 ? "改过" : "") << r;
    }
    EXPECT_TRUE(list.changed());
    list.open(m_db, listed); // 刷新
    EXPECT_EQ(list.record(0).value("djbh").toString(), "RKD-NEW");
}

// A list's sums are the decimal sums a clerk makes of the figures listed, and no sum where no row has a figure.
TEST_P(ListModelTest, AListSumsItsFiguresAsDecimalsAndNoneWhereEveryOneIsNull) {
    {
        sql::Transaction tx(m_db);
        sql::Statement insert(m_db, "INSERT INTO t (id, bm, sl, note) VALUES (?, 'G100', ?, '')");
        for (int id = 100; id < 131; ++id)
            insert.run(id, 24.6);
        insert.run(131, 3 * 1.1); // 3.3000000000000003, as a line works it out
        tx.commit();
    }
    struct Case {
        const char* name;
        const char* where;
        int from, to;
        const char* sum; // null: no sum
    };
    const Case cases[] = {
        {"31 lines of 24.6", "id >= ? AND id <= ?", 100, 130, "762.6"},
        {"and a quantity times a price", "id >= ? AND id <= ?", 100, 131, "765.9"},
        {"a figure and a NULL", "id >= ? AND id <= ?", 1, 2, "2.5"},
        {"only NULLs", "id >= ? AND id <= ?", 2, 2, nullptr},
        {"no rows", "id >= ? AND id <= ?", 50, 60, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sql::List listed;
        listed.table = "t";
        listed.where = c.where;
        listed.values = {c.from, c.to};
        listed.sums = {"sl"};
        sql::ListModel list;
        const sql::ListTotals totals = list.open(m_db, listed);
        ASSERT_EQ(totals.sums.size(), 1u);
        if (c.sum)
            EXPECT_EQ(totals.sums.at(0).text(), c.sum);
        else
            EXPECT_FALSE(totals.sums.at(0).any()) << totals.sums.at(0).text().toStdString();
    }
}

// A long list is what was listed: its count and sums are those of the rows it listed, and scrolled to its end after
// another program's change it shows only rows that still meet its own condition, says when a row it listed left the
// list, went or changed in a summed column, and shows no row added before it is listed again.
TEST_P(ListModelTest, AListScrolledAfterAnotherProgramsChangeShowsOnlyWhatMatches) {
    testsupport::ProgramFolder folder;
    if (!onSqlite())
        datagen::createSchema(m_db, schema::Database::AccountSet);
    const int lines = sql::ListModel::kWhole + 200;
    {
        sql::Transaction tx(m_db);
        sql::Statement insert(m_db,
                              "INSERT INTO 入库信息详表 (djbh, ckmc, shbz, sl, je) VALUES (?, 'W1', '未审核', 1, ?)");
        sql::Statement elsewhere(
            m_db, "INSERT INTO 入库信息详表 (djbh, ckmc, shbz, sl, je) VALUES (?, 'W2', '未审核', 1, 7)");
        for (int i = 0; i < lines; ++i) {
            insert.run(QStringLiteral("D%1").arg(i / 2, 5, 10, QLatin1Char('0')), 1.5);
            if (i % 50 == 25) // another warehouse's lines among the list's
                elsewhere.run(QStringLiteral("X%1").arg(i, 5, 10, QLatin1Char('0')));
        }
        sql::run(m_db, "INSERT INTO 入库信息详表 (djbh, ckmc, shbz, sl, je) VALUES ('OTHER', 'W2', '未审核', 1, 7)");
        tx.commit();
    }
    const std::unique_ptr<testsupport::OtherConnection> otherProgram = otherProgramOnTheSet();
    const QSqlDatabase other = otherProgram->db();
    sql::List listed;
    listed.table = "入库信息详表";
    listed.where = "ckmc = ? AND shbz = ?";
    listed.values = {"W1", "未审核"};
    listed.order = "djbh";
    listed.sums = {"je", "sl"};

    struct Case {
        const char* name;
        const char* change; // the other program's, on lines listed but not read yet
        int shown;          // rows at the end of the list
        bool changed;
    };
    const Case cases[] = {
        {"nothing changed", "UPDATE 入库信息详表 SET zy = 'x' WHERE djbh = 'NONE'", lines, false},
        {"a warehouse renamed on a document's lines", "UPDATE 入库信息详表 SET ckmc = 'W9' WHERE djbh = 'D02000'",
         lines - 2, true},
        {"a document posted out of the list", "UPDATE 入库信息详表 SET shbz = '已审核' WHERE djbh = 'D02001'",
         lines - 2, true},
        {"a document's lines deleted", "DELETE FROM 入库信息详表 WHERE djbh = 'D02002'", lines - 2, true},
        {"an amount changed", "UPDATE 入库信息详表 SET je = 100 WHERE djbh = 'D02003'", lines, true},
        {"a line added that meets the condition",
         "INSERT INTO 入库信息详表 (djbh, ckmc, shbz, sl, je) VALUES ('D99999', 'W1', '未审核', 1, 1)", lines, false},
        {"another warehouse's line among the list's moved into it",
         "UPDATE 入库信息详表 SET ckmc = 'W1' WHERE djbh = 'X03025'", lines, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sql::ListModel list;
        const sql::ListTotals totals = list.open(m_db, listed);
        const QVariantList truth = sql::rowValues(m_db, "SELECT count(*), sum(je), sum(sl) FROM 入库信息详表 "
                                                        "WHERE ckmc = 'W1' AND shbz = '未审核'")
                                       .first();
        EXPECT_EQ(totals.count, truth.at(0).toLongLong());
        ASSERT_EQ(totals.sums.size(), 2u);
        EXPECT_DOUBLE_EQ(totals.sums.at(0).value(), truth.at(1).toDouble());
        EXPECT_DOUBLE_EQ(totals.sums.at(1).value(), truth.at(2).toDouble());
        ASSERT_EQ(list.rowCount(), sql::ListModel::kBatch);
        list.fetchMore();
        QSignalSpy said(&list, &sql::ListModel::changedSinceListed);
        sql::run(other, c.change);
        while (list.canFetchMore())
            list.fetchMore();
        EXPECT_EQ(list.rowCount(), c.shown);
        const int ckmc = list.fieldIndex("ckmc"), shbz = list.fieldIndex("shbz");
        for (int r = 0; r < list.rowCount(); ++r) {
            ASSERT_EQ(list.value(r, ckmc).toString(), "W1") << r;
            ASSERT_EQ(list.value(r, shbz).toString(), "未审核") << r;
            ASSERT_NE(list.record(r).value("djbh").toString(), "D99999") << "a row added since";
            ASSERT_NE(list.record(r).value("djbh").toString(), "X03025") << "a row come into the list since";
        }
        EXPECT_EQ(list.changed(), c.changed);
        EXPECT_EQ(said.count(), c.changed ? 1 : 0);
        EXPECT_EQ(list.totals().count, totals.count) << "the totals are the listing's";
        EXPECT_TRUE(list.lastError().isNull());
        // 刷新 lists the set as it is now.
        const sql::ListTotals again = list.open(m_db, listed);
        EXPECT_EQ(
            again.count,
            sql::scalar(m_db, "SELECT count(*) FROM 入库信息详表 WHERE ckmc = 'W1' AND shbz = '未审核'").toLongLong());
        EXPECT_FALSE(list.changed());
        // The next case starts from the lines as they were.
        sql::run(other, "DELETE FROM 入库信息详表 WHERE djbh IN ('D02000', 'D02001', 'D02002', 'D02003', 'D99999')");
        sql::run(other, "UPDATE 入库信息详表 SET ckmc = 'W2' WHERE djbh LIKE 'X%'");
        sql::Transaction tx(other);
        for (const char* number : {"D02000", "D02001", "D02002", "D02003"})
            for (int l = 0; l < 2; ++l)
                sql::run(other,
                         "INSERT INTO 入库信息详表 (djbh, ckmc, shbz, sl, je) VALUES (?, 'W1', '未审核', 1, 1.5)",
                         {number});
        tx.commit();
    }
}

// A long list is of one moment even where a row changed only in a column that is neither in its condition nor
// summed: a document whose lines a page edge cuts, posted after its first lines were read, makes the list say it
// changed (whoever posted it: another program or the clerk's own connection); a change the rows shown do not
// show (another table, a document not read yet) leaves the list as listed, its later rows as they are now.
TEST_P(ListModelTest, ARowShownThatChangedInAnyColumnIsNoticed) {
    testsupport::ProgramFolder folder;
    if (!onSqlite())
        datagen::createSchema(m_db, schema::Database::AccountSet);
    const int lines = sql::ListModel::kWhole + 1000;
    {
        sql::Transaction tx(m_db);
        sql::Statement insert(m_db,
                              "INSERT INTO 入库信息详表 (djbh, ckmc, shbz, sl, je) VALUES (?, 'W1', '未审核', 1, 1.5)");
        for (int i = 0; i < lines; ++i) // three lines a document: a page edge cuts one
            insert.run(QStringLiteral("D%1").arg(i / 3, 5, 10, QLatin1Char('0')));
        tx.commit();
    }
    addHeaders(1, 3, 2.0);
    const std::unique_ptr<testsupport::OtherConnection> otherProgram = otherProgramOnTheSet();
    const QSqlDatabase other = otherProgram->db();
    sql::List listed;
    listed.table = "入库信息详表";
    listed.where = "ckmc = ?";
    listed.values = {"W1"};
    listed.order = "djbh";
    listed.sums = {"je"};
    const QString unread = QStringLiteral("D%1").arg(lines / 3 - 10, 5, 10, QLatin1Char('0'));

    enum class By { Other, Own };
    struct Case {
        const char* name;
        By by;
        const char* change; // of the document `cut` names, or of one not read yet
        bool cut;
        bool changed;
    };
    const char* const post = "UPDATE 入库信息详表 SET shbz = '已审核' WHERE djbh = ?";
    const Case cases[] = {
        {"the document cut by the page edge posted by another program", By::Other, post, true, true},
        {"the same posted through the list's own connection", By::Own, post, true, true},
        {"a line shown given another note", By::Other, "UPDATE 入库信息详表 SET zy = '改' WHERE djbh = ?", true, true},
        {"another table changed", By::Other, "UPDATE 入库信息表 SET zy = ? WHERE djbh = 'RKD-0001'", true, false},
        {"a document not read yet posted", By::Other, post, false, false},
    };
    for (const Case& c : cases) {
        for (const bool whole : {false, true}) { // scrolled batch by batch, or read to the end at once (打印)
            SCOPED_TRACE(std::string(c.name) + (whole ? ", read to the end at once" : ", scrolled"));
            sql::ListModel list;
            ASSERT_EQ(list.open(m_db, listed).count, lines);
            list.fetchMore();
            const int shown = list.rowCount();
            ASSERT_NE(shown % 3, 0) << "the page edge cuts a document";
            const QString cut = list.record(shown - 1).value("djbh").toString();
            QSignalSpy said(&list, &sql::ListModel::changedSinceListed);
            sql::run(c.by == By::Own ? m_db : other, c.change, {c.cut ? cut : unread});
            if (whole)
                sql::fetchAll(list);
            else
                while (list.canFetchMore())
                    list.fetchMore();
            ASSERT_EQ(list.rowCount(), lines);
            EXPECT_EQ(list.changed(), c.changed);
            EXPECT_EQ(said.count(), c.changed ? 1 : 0);
            if (!c.changed) {
                // One moment: every line of a document in one audit state, the one posted since as posted.
                const int shbz = list.fieldIndex("shbz");
                for (int r = 0; r < lines; ++r)
                    ASSERT_EQ(
                        list.value(r, shbz).toString(),
                        QString(!c.cut && list.record(r).value("djbh").toString() == unread ? "已审核" : "未审核"))
                        << r;
            }
            sql::run(other, "UPDATE 入库信息详表 SET shbz = '未审核', zy = ''");
        }
    }

    // A harmless change found once is the list's moment: a later change to a row shown is still told, by the end.
    sql::ListModel list;
    list.open(m_db, listed);
    sql::run(other, "UPDATE 入库信息表 SET zy = 'x'");
    list.fetchMore();
    ASSERT_FALSE(list.changed());
    sql::run(other, "UPDATE 入库信息详表 SET shbz = '已审核' WHERE djbh = 'D00001'");
    while (list.canFetchMore())
        list.fetchMore();
    EXPECT_TRUE(list.changed());
}

// A list scrolled to its end while other programs commit before every batch reads again at most a small multiple of
// its rows; where the set counts its commits, one that cannot touch the list (another table, another database of the
// server) costs it no more than a look at the counts. Only a change to a line shown makes the list say it changed.
TEST_P(ListModelTest, CommitsWhileAListScrollsCostWhatTheyCanTouch) {
    testsupport::ProgramFolder folder;
    std::unique_ptr<testsupport::PgDatabase> elsewhere;
    if (!onSqlite()) {
        datagen::createSchema(m_db, schema::Database::AccountSet);
        QString whyNot;
        elsewhere = std::make_unique<testsupport::PgDatabase>(*testsupport::PgServer::get(&whyNot),
                                                              testsupport::uniqueDatabaseName("listelsewhere"));
        sql::exec(elsewhere->db(), "CREATE TABLE t (n integer)");
        sql::exec(elsewhere->db(), "INSERT INTO t VALUES (0)");
    }
    const int lines = sql::ListModel::kWhole + 40 * sql::ListModel::kBatch;
    {
        sql::Transaction tx(m_db);
        sql::Statement insert(m_db,
                              "INSERT INTO 入库信息详表 (djbh, ckmc, shbz, sl, je, zy) VALUES (?, ?, '未审核', 1, "
                              "1.5, '')");
        for (int i = 0; i <= lines; ++i)
            insert.run(QStringLiteral("D%1").arg(i / 3, 5, 10, QLatin1Char('0')), i < lines ? "W1" : "W2");
        tx.commit();
    }
    addHeaders(1, 3, 2.0);
    const std::unique_ptr<testsupport::OtherConnection> otherProgram = otherProgramOnTheSet();
    sql::List listed;
    listed.table = "入库信息详表";
    listed.where = "ckmc = ?";
    listed.values = {"W1"};
    listed.order = "djbh";
    listed.sums = {"je"};
    const int batches = (lines - 1) / sql::ListModel::kBatch; // fetched after the first

    struct Case {
        const char* name;
        bool elsewhere;     // a commit in another database of the server
        const char* change; // committed before every batch
        int perBatch;       // statements the list runs per batch fetched, at most, where the set counts commits
        bool changed;
    };
    const Case cases[] = {
        {"another table", false, "UPDATE 入库信息表 SET zy = zy || 'x' WHERE djbh = 'RKD-0001'", 1, false},
        {"the listed table outside the list", false, "UPDATE 入库信息详表 SET zy = zy || 'x' WHERE ckmc = 'W2'", 3,
         false},
        {"another database of the server", true, "UPDATE t SET n = n + 1", 1, false},
        {"a line shown", false, "UPDATE 入库信息详表 SET zy = zy || 'x' WHERE djbh = 'D00001'", 3, true},
    };
    // A set not opened for writing since counts no commits: every commit then costs a bounded check.
    for (const bool counted : {false, true}) {
        if (counted)
            setupgrade::addLaterColumns(m_db); // as the clerk's program opens the set
        for (const Case& c : cases) {
            if (c.elsewhere && !elsewhere)
                continue;
            SCOPED_TRACE(std::string(c.name) + (counted ? ", commits counted" : ", commits not counted"));
            const QSqlDatabase writer = c.elsewhere ? elsewhere->db() : otherProgram->db();
            sql::ListModel list;
            ASSERT_EQ(list.open(m_db, listed).count, lines);
            qint64 statements = 0;
            while (list.canFetchMore()) {
                sql::run(writer, c.change);
                const qint64 before = sql::statementCount();
                list.fetchMore();
                statements += sql::statementCount() - before;
            }
            EXPECT_EQ(list.rowCount(), lines);
            EXPECT_EQ(list.changed(), c.changed);
            // the rows read again once and an eighth at most, a look now and then, and the keys in the list's order
            // once
            EXPECT_LE(statements, qint64(counted ? c.perBatch : 3) * batches + 8) << "batches: " << batches;
        }
    }
}

// A long sorted list shows the rows its order gives, equal values in the order written, with the count and sums of
// every row; keys listed after its first screen that are not the ones listed (a line added or gone since) make it
// say it changed, a change it does not show does not.
TEST_P(ListModelTest, ASortedListShowsItsOrderAndNoticesKeysChangedBeforeItScrolls) {
    testsupport::ProgramFolder folder;
    if (!onSqlite())
        datagen::createSchema(m_db, schema::Database::AccountSet);
    const int lines = 2000;
    std::vector<std::pair<double, QString>> written; // as written
    {
        sql::Transaction tx(m_db);
        sql::Statement insert(m_db, "INSERT INTO 入库信息详表 (djbh, ckmc, sl, je, zy) VALUES (?, 'W1', 1, ?, '')");
        for (int i = 0; i < lines; ++i) {
            written.emplace_back(i % 7 == 3 ? -1.0 : (i * 37 % 11) * 1.5,
                                 QStringLiteral("L%1").arg(i, 5, 10, QChar('0')));
            insert.run(written.back().second, written.back().first);
        }
        tx.commit();
    }
    std::vector<std::pair<double, QString>> ordered = written;
    std::stable_sort(ordered.begin(), ordered.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    const std::unique_ptr<testsupport::OtherConnection> otherProgram = otherProgramOnTheSet();
    sql::List listed;
    listed.table = "入库信息详表";
    listed.where = "ckmc = ?";
    listed.values = {"W1"};
    listed.order = "je DESC";
    listed.sums = {"je"};
    listed.wholeUpTo = 600;

    struct Case {
        const char* name;
        const char* change; // by the other program, after the first screen is shown
        bool changed;
    };
    const Case cases[] = {
        {"nothing", "UPDATE 入库信息详表 SET zy = '' WHERE djbh = 'NONE'", false},
        {"a line not shown given a note", "UPDATE 入库信息详表 SET zy = '改' WHERE djbh = 'L01991'", false},
        {"a line added", "INSERT INTO 入库信息详表 (djbh, ckmc, sl, je, zy) VALUES ('NEW', 'W1', 1, 0, '')", true},
        {"a line gone", "DELETE FROM 入库信息详表 WHERE djbh = 'L01998'", true},
        {"an amount not shown yet changed", "UPDATE 入库信息详表 SET je = 3 WHERE djbh = 'L01984'", true},
    };
    sql::ListModel list; // listed again for each case, as 刷新 lists it
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (int again = 0; again < 2; ++again)
            list.open(m_db, listed); // 刷新 with only the first screen read
        const sql::ListTotals totals = list.open(m_db, listed);
        EXPECT_EQ(totals.count, lines);
        double sum = 0;
        for (const auto& w : written)
            sum += w.first;
        EXPECT_DOUBLE_EQ(totals.sums.at(0).value(), sum);
        ASSERT_EQ(list.rowCount(), sql::ListModel::kBatch);
        sql::run(otherProgram->db(), c.change);
        while (list.canFetchMore())
            list.fetchMore();
        EXPECT_EQ(list.changed(), c.changed);
        const int djbh = list.fieldIndex("djbh");
        if (!c.changed) {
            ASSERT_EQ(list.rowCount(), lines);
            for (int r = 0; r < lines; ++r)
                ASSERT_EQ(list.value(r, djbh).toString(), ordered[size_t(r)].second) << r;
        }
        // The next case starts from the lines as they were.
        sql::run(otherProgram->db(), "DELETE FROM 入库信息详表 WHERE djbh IN ('NEW', 'L01998')");
        sql::run(otherProgram->db(),
                 "INSERT INTO 入库信息详表 (djbh, ckmc, sl, je, zy) VALUES ('L01998', 'W1', 1, ?, '')",
                 {written[1998].first});
        sql::run(otherProgram->db(), "UPDATE 入库信息详表 SET je = -1, zy = '' WHERE djbh IN ('L01984', 'L01991')");
        if (QString(c.name) == "a line gone") { // written again last: its place among equals is now the last
            written.push_back(written[1998]);
            written.erase(written.begin() + 1998);
            ordered = written;
            std::stable_sort(ordered.begin(), ordered.end(),
                             [](const auto& a, const auto& b) { return a.first > b.first; });
        }
    }
}

// A long list's first screen is the rows its order gives, as the engine orders them: NULL amounts before every
// number, equal values by key, a text order as well as a number's.
TEST_P(ListModelTest, ALongListsFirstScreenIsTheRowsItsOrderGives) {
    testsupport::ProgramFolder folder;
    if (!onSqlite())
        datagen::createSchema(m_db, schema::Database::AccountSet);
    {
        sql::Transaction tx(m_db);
        sql::Statement insert(m_db, "INSERT INTO 入库信息详表 (djbh, ckmc, sl, je, zy) VALUES (?, 'W1', ?, ?, '')");
        for (int i = 0; i < 1500; ++i) {
            const QVariant je = i % 9 == 4 ? QVariant() : QVariant((i * 53 % 17) * 0.25 - 1);
            insert.run(QStringLiteral("L%1").arg(i * 7919 % 1500, 5, 10, QChar('0')), i % 5, je);
        }
        tx.commit();
    }
    const QString key = sql::Driver::of(m_db).rowKey("入库信息详表");
    for (const char* order : {"je", "je DESC", "sl DESC", "djbh DESC", "je desc"}) {
        SCOPED_TRACE(order);
        sql::List listed;
        listed.table = "入库信息详表";
        listed.where = "ckmc = ?";
        listed.values = {"W1"};
        listed.order = order;
        listed.sums = {"je"};
        listed.wholeUpTo = 300;
        sql::ListModel list;
        EXPECT_EQ(list.open(m_db, listed).count, 1500);
        const QList<QSqlRecord> truth =
            sql::rows(m_db, QStringLiteral("SELECT djbh FROM 入库信息详表 WHERE ckmc = 'W1' ORDER BY %1, %2 LIMIT %3")
                                .arg(QString::fromUtf8(order), key)
                                .arg(sql::ListModel::kBatch));
        ASSERT_EQ(list.rowCount(), truth.size());
        const int djbh = list.fieldIndex("djbh");
        for (int r = 0; r < list.rowCount(); ++r)
            ASSERT_EQ(list.value(r, djbh).toString(), truth[r].value(0).toString()) << r;
        while (list.canFetchMore())
            list.fetchMore();
        EXPECT_FALSE(list.changed());
        EXPECT_EQ(list.rowCount(), 1500);
    }
}

// A batch that cannot be read (the server connection cut) ends the list and says why, in the words of any lost
// connection; the list read again reads on a connection opened anew.
TEST_P(ListModelTest, ABatchThatCannotBeReadSaysWhy) {
    if (onSqlite())
        GTEST_SKIP() << "a file's read is cut by its table going: the query windows' test";
    testsupport::ProgramFolder folder;
    datagen::createSchema(m_db, schema::Database::AccountSet);
    addHeaders(1, sql::ListModel::kWhole + 10, 2.0);
    sql::List listed;
    listed.table = "入库信息表";
    listed.sums = {"hjje"};
    sql::ListModel list;
    ASSERT_EQ(list.open(m_db, listed).count, sql::ListModel::kWhole + 10);
    const int pid = sql::scalar(m_db, "SELECT pg_backend_pid()").toInt();
    {
        QString whyNot;
        testsupport::OtherConnection other(*testsupport::PgServer::get(&whyNot), m_db.databaseName());
        ASSERT_TRUE(sql::scalar(other.db(), "SELECT pg_terminate_backend(?)", {pid}).toBool());
        for (int i = 0; i < 500; ++i) // the backend is gone, not about to go
            if (sql::scalar(other.db(), "SELECT count(*) FROM pg_stat_activity WHERE pid=?", {pid}).toInt() == 0)
                break;
    }
    QSignalSpy failed(&list, &sql::ListModel::readFailed);
    list.fetchMore();
    ASSERT_EQ(failed.count(), 1);
    EXPECT_EQ(failed.at(0).at(0).toString(), dberror::causeText(sql::Error::Cause::ConnectionLost));
    EXPECT_EQ(list.lastError(), dberror::causeText(sql::Error::Cause::ConnectionLost));
    EXPECT_FALSE(list.canFetchMore());
    EXPECT_EQ(list.rowCount(), sql::ListModel::kBatch);
    EXPECT_EQ(list.open(m_db, listed).count, sql::ListModel::kWhole + 10); // 刷新
    sql::fetchAll(list);
    EXPECT_EQ(list.rowCount(), sql::ListModel::kWhole + 10);
}

// A short list read whole shows its rows in its own order, rows in equal places in the table's order, whatever order
// the engine finds them in (here by the date index, neither the amounts' order nor the table's), with every cell.
TEST_P(ListModelTest, AShortListShowsItsRowsInItsOrderWhereverTheEngineFindsThem) {
    if (!onSqlite())
        datagen::createSchema(m_db, schema::Database::AccountSet);
    struct Header {
        QString number, date;
        double amount;
    };
    std::vector<Header> headers;
    {
        sql::Transaction tx(m_db);
        sql::Statement insert(m_db, "INSERT INTO 入库信息表 (djbh, rdrq, hjje, zy) VALUES (?, ?, ?, ?)");
        for (int i = 1; i <= 40; ++i) {
            const Header h{QStringLiteral("RKD-%1").arg(i, 2, 10, QLatin1Char('0')),
                           QDate(2026, 11, 20).addDays(i * 7 % 40).toString(Qt::ISODate), double(i % 5 * 10)};
            insert.run(h.number, h.date, h.amount, QStringLiteral("第%1张").arg(i));
            headers.push_back(h);
        }
        tx.commit();
    }
    const QString from = "2026-12-01", to = "2026-12-20";
    std::vector<Header> expected;
    std::copy_if(headers.begin(), headers.end(), std::back_inserter(expected),
                 [&](const Header& h) { return h.date >= from && h.date <= to; });
    std::stable_sort(expected.begin(), expected.end(),
                     [](const Header& a, const Header& b) { return a.amount > b.amount; });
    ASSERT_GT(expected.size(), 10u);

    sql::List listed;
    listed.table = "入库信息表";
    listed.where = "rdrq >= ? AND rdrq <= ?";
    listed.values = {from, to};
    listed.order = "hjje DESC";
    listed.sums = {"hjje"};
    sql::ListModel list;
    const sql::ListTotals totals = list.open(m_db, listed);
    EXPECT_EQ(totals.count, qint64(expected.size()));
    double sum = 0;
    for (const Header& h : expected)
        sum += h.amount;
    ASSERT_EQ(totals.sums.size(), 1u);
    EXPECT_EQ(totals.sums.at(0).value(), sum);
    ASSERT_EQ(list.rowCount(), int(expected.size()));
    EXPECT_FALSE(list.canFetchMore());
    const int djbh = list.fieldIndex("djbh"), rdrq = list.fieldIndex("rdrq"), hjje = list.fieldIndex("hjje"),
              zy = list.fieldIndex("zy");
    for (int r = 0; r < list.rowCount(); ++r) {
        const Header& h = expected[size_t(r)];
        ASSERT_EQ(list.value(r, djbh).toString().toStdString(), h.number.toStdString()) << r;
        EXPECT_EQ(list.value(r, rdrq).toString().toStdString(), h.date.toStdString()) << r;
        EXPECT_EQ(list.value(r, hjje).toDouble(), h.amount) << r;
        EXPECT_EQ(list.value(r, zy).toString(), QStringLiteral("第%1张").arg(h.number.mid(4).toInt()))
            << h.number.toStdString();
    }
}

// Texts of every length, from one byte to two megabytes, are shown whole as listed, and compared whole when the list
// checks the rows it holds: a row outside the list changed leaves them as they are, one character changed at the end
// of the longest makes the list changed.
TEST_P(ListModelTest, TextsOfAnyLengthAreShownAndCheckedWhole) {
    testsupport::ProgramFolder folder;
    if (!onSqlite())
        datagen::createSchema(m_db, schema::Database::AccountSet);
    addHeaders(1, 600, 1.0);
    sql::run(m_db, "INSERT INTO 入库信息表 (djbh, hjje, zy) VALUES ('RKD-OUT', -1, '')");
    const std::pair<const char*, QString> texts[] = {
        {"RKD-0001", QString(127, 'a')},
        {"RKD-0002", QString(128, 'b') + "长"},
        {"RKD-0003", QString(16383, 'c')},
        {"RKD-0004", QString(16384, 'd')},
        {"RKD-0005", QString(2100000, 'e') + "尾"},
        {"RKD-0300", QString(50000, QChar(0x957F))}, // 150,000 bytes of UTF-8, in a later batch
    };
    for (const auto& [number, text] : texts)
        sql::run(m_db, "UPDATE 入库信息表 SET zy = ? WHERE djbh = ?", {text, QString::fromLatin1(number)});
    const std::unique_ptr<testsupport::OtherConnection> otherProgram = otherProgramOnTheSet();
    sql::List listed;
    listed.table = "入库信息表";
    listed.where = "hjje >= ?";
    listed.values = {0.0};
    listed.order = "djbh";
    listed.wholeUpTo = 1;
    struct Case {
        const char* name;
        const char* change;
        bool changed;
    };
    const Case cases[] = {
        {"a row outside the list changed", "UPDATE 入库信息表 SET zy = 'x' WHERE djbh = 'RKD-OUT'", false},
        {"the longest text's last character changed",
         "UPDATE 入库信息表 SET zy = substr(zy, 1, length(zy) - 1) || '头' WHERE djbh = 'RKD-0005'", true},
    };
    for (const Case& c : cases) {
        for (const bool whole : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (whole ? ", read to the end at once" : ", scrolled"));
            sql::ListModel list;
            ASSERT_EQ(list.open(m_db, listed).count, 600);
            list.fetchMore();
            sql::run(otherProgram->db(), c.change);
            if (whole)
                sql::fetchAll(list);
            else
                while (list.canFetchMore())
                    list.fetchMore();
            ASSERT_EQ(list.rowCount(), 600);
            EXPECT_EQ(list.changed(), c.changed);
            const int zy = list.fieldIndex("zy");
            for (const auto& [number, text] : texts) {
                const int row = QString::fromLatin1(number).mid(4).toInt() - 1;
                ASSERT_EQ(list.value(row, list.fieldIndex("djbh")).toString(), QString::fromLatin1(number));
                const QString shown = list.value(row, zy).toString();
                EXPECT_EQ(shown.size(), text.size()) << number;
                EXPECT_TRUE(shown == text) << number;
            }
            EXPECT_EQ(list.value(5, zy).toString(), "");
            sql::run(m_db, "UPDATE 入库信息表 SET zy = ? WHERE djbh = 'RKD-0005'", {texts[4].second});
        }
    }
}

// The bytes of the heap in use (glibc's count); 0 where it cannot be read.
qint64 heapInUse() {
#if defined(__GLIBC__)
    const struct mallinfo2 m = mallinfo2();
    return qint64(m.uordblks + m.hblkhd);
#else
    return 0;
#endif
}

// A list read to its end, then cleared or listed again with a few rows, gives back the room its rows took.
TEST_P(ListModelTest, AListClearedOrListedAgainShortGivesBackItsRoom) {
    testsupport::ProgramFolder folder;
    if (!onSqlite())
        datagen::createSchema(m_db, schema::Database::AccountSet);
    const int lines = 50000;
    sql::run(m_db,
             QString::fromUtf8(
                 onSqlite() ? "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                              "INSERT INTO 入库信息表 (djbh, hjje, zy) SELECT 'RKD-' || i, i, '第' || i || '行' FROM n"
                            : "INSERT INTO 入库信息表 (djbh, hjje, zy) "
                              "SELECT 'RKD-' || i, i, '第' || i || '行' FROM generate_series(1, %1) i")
                 .arg(lines));
    sql::List listed;
    listed.table = "入库信息表";
    listed.where = "hjje >= ?";
    listed.values = {1.0};
    listed.order = "djbh";
    const sql::List few = [&] {
        sql::List l = listed;
        l.values = {double(lines - 4)};
        return l;
    }();
    const std::pair<const char*, std::function<void(sql::ListModel&)>> cases[] = {
        {"cleared", [](sql::ListModel& list) { list.clear(); }},
        {"listed again with five rows", [&](sql::ListModel& list) { ASSERT_EQ(list.open(m_db, few).count, 5); }},
    };
    for (const auto& [name, then] : cases) {
        SCOPED_TRACE(name);
        {
            sql::ListModel first; // the statements prepared, the engine's pages read
            first.open(m_db, listed);
            sql::fetchAll(first);
        }
        sql::ListModel list;
        const qint64 before = heapInUse();
        ASSERT_EQ(list.open(m_db, listed).count, lines);
        sql::fetchAll(list);
        ASSERT_EQ(list.rowCount(), lines);
        const qint64 held = heapInUse() - before;
        if (held < qint64(lines) * list.columnCount() * 4)
            GTEST_SKIP() << "the heap's use cannot be read here (" << held << " bytes held)";
        then(list);
        EXPECT_LT(heapInUse() - before, held / 4) << "of " << held << " bytes held";
    }
}

// Lines of documents of twelve lines each in warehouse W1, their amounts varied, for the lists below: `lines` of them.
void addLines(const QSqlDatabase& db, int lines) {
    sql::Transaction tx(db);
    sql::run(db, "DELETE FROM 入库信息详表");
    sql::Statement insert(db,
                          "INSERT INTO 入库信息详表 (djbh, ckmc, shbz, sl, je, zy) VALUES (?, ?, '未审核', 1, ?, '')");
    for (int i = 0; i < lines; ++i)
        insert.run(QStringLiteral("D%1").arg(i / 12, 5, 10, QLatin1Char('0')), "W1", 1.5 + (i % 7) * 0.35);
    // another warehouse's line, outside every list below
    insert.run(QStringLiteral("X00000"), "W2", 1.0);
    tx.commit();
}

// The not-voided lines of W1 in document order, summed.
sql::List linesOfW1(int wholeUpTo = sql::ListModel::kWhole) {
    sql::List listed;
    listed.table = "入库信息详表";
    listed.where = "ckmc = ? AND shbz <> ?";
    listed.values = {"W1", "作废"};
    listed.order = "djbh";
    listed.sums = {"je", "sl"};
    listed.wholeUpTo = wholeUpTo;
    return listed;
}

// A list of any length, shown part-scrolled while another program voids a document whose lines it shows, says it
// changed by its end, whether scrolled there or read to it at once (最后, 打印); read to its end it holds the rows
// listed with their total, of the listing's moment, as a printout prints them. The same after 刷新 and a second void.
TEST_P(ListModelTest, AListOfAnyLengthSaysItChangedByItsEnd) {
    testsupport::ProgramFolder folder;
    if (!onSqlite())
        datagen::createSchema(m_db, schema::Database::AccountSet);
    const std::unique_ptr<testsupport::OtherConnection> otherProgram = otherProgramOnTheSet();
    const QSqlDatabase other = otherProgram->db();
    const sql::List listed = linesOfW1();
    for (const int lines : {300, 6000}) {
        addLines(m_db, lines);
        for (const bool scrolled : {true, false}) {
            SCOPED_TRACE(std::to_string(lines) + (scrolled ? " lines, scrolled to the end" : " lines, 最后"));
            sql::ListModel list;
            ASSERT_EQ(list.open(m_db, listed).count, lines);
            // Part-scrolled: a long list's second batch fetched, a short one's first screen shown.
            const auto partScrolled = [&] {
                if (lines > sql::ListModel::kWhole)
                    list.fetchMore();
                ASSERT_LT(list.rowCount(), lines);
            };
            partScrolled();
            QSignalSpy said(&list, &sql::ListModel::changedSinceListed);
            for (const char* voided : {"D00001", "D00002"}) { // the second after 刷新
                ASSERT_EQ(list.record(12).value("djbh").toString(), voided) << "the voided lines are shown";
                sql::run(other, "UPDATE 入库信息详表 SET shbz = '作废' WHERE djbh = ?", {voided});
                if (scrolled)
                    while (list.canFetchMore())
                        list.fetchMore();
                else
                    list.readToEnd();
                EXPECT_TRUE(list.changed());
                EXPECT_EQ(said.count(), 1);
                // As a printout reads it: the rows listed with their total, of the listing's moment, and the list
                // saying it changed.
                const qint64 listedCount = list.totals().count;
                sql::fetchAll(list);
                EXPECT_TRUE(list.changed());
                EXPECT_EQ(list.rowCount(), listedCount);
                num::ExactSum printed;
                for (int r = 0; r < list.rowCount(); ++r)
                    printed.add(list.record(r).value("je"));
                EXPECT_EQ(printed.text(), list.totals().sums.at(0).text());
                const QVariantList now =
                    sql::rowValues(m_db, "SELECT count(*) FROM 入库信息详表 WHERE ckmc = 'W1' AND shbz <> '作废'")
                        .first();
                // 刷新
                said.clear();
                ASSERT_EQ(list.open(m_db, listed).count, now.at(0).toInt());
                EXPECT_FALSE(list.changed());
                partScrolled();
            }
            sql::run(other, "UPDATE 入库信息详表 SET shbz = '未审核'");
        }
    }
}

// A row added after listing stays out of every list until it is listed again (刷新): a list read whole, a long one
// in its order or in the table's, one shown a batch at a time however short (as ZELMAR's document queries are); at
// the end of its scroll and read to its end at once.
TEST_P(ListModelTest, ARowAddedAfterListingStaysOutOfEveryListUntilListedAgain) {
    testsupport::ProgramFolder folder;
    if (!onSqlite())
        datagen::createSchema(m_db, schema::Database::AccountSet);
    const std::unique_ptr<testsupport::OtherConnection> otherProgram = otherProgramOnTheSet();
    struct Case {
        const char* name;
        int lines;
        int wholeUpTo;
        const char* order;
    };
    const Case cases[] = {
        {"a short list read whole", 300, sql::ListModel::kWhole, "djbh"},
        {"a short list shown a batch at a time", 303, 0, "djbh"},
        {"a long list in its order", 6000, sql::ListModel::kWhole, "djbh"},
        {"a long list in the table's order", 6000, sql::ListModel::kWhole, ""},
    };
    for (const Case& c : cases) {
        addLines(m_db, c.lines);
        for (const bool scrolled : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (scrolled ? ", scrolled to the end" : ", 最后"));
            sql::List listed = linesOfW1(c.wholeUpTo);
            listed.order = c.order;
            sql::ListModel list;
            ASSERT_EQ(list.open(m_db, listed).count, c.lines);
            sql::run(
                otherProgram->db(),
                "INSERT INTO 入库信息详表 (djbh, ckmc, shbz, sl, je, zy) VALUES ('D99999', 'W1', '未审核', 1, 9, '')");
            if (scrolled)
                while (list.canFetchMore())
                    list.fetchMore();
            else
                list.readToEnd();
            EXPECT_EQ(list.rowCount(), c.lines);
            for (int r = 0; r < list.rowCount(); ++r)
                ASSERT_NE(list.record(r).value("djbh").toString(), "D99999") << "row " << r << ": added since";
            EXPECT_EQ(list.open(m_db, listed).count, c.lines + 1); // 刷新
            sql::run(otherProgram->db(), "DELETE FROM 入库信息详表 WHERE djbh = 'D99999'");
        }
    }
}

// Scrolled to its end while another program commits to the listed table outside the list before every fetch, no
// fetch reads more than a batch of rows, the rows it reads again to check those held included: the check is spread
// over the fetches. Nothing is told changed, and every row is shown.
TEST_P(ListModelTest, NoFetchReadsMoreThanABatchOfRowsBesideAWriter) {
    testsupport::ProgramFolder folder;
    if (!onSqlite())
        datagen::createSchema(m_db, schema::Database::AccountSet);
    const std::unique_ptr<testsupport::OtherConnection> otherProgram = otherProgramOnTheSet();
    for (const bool counted : {false, true}) {
        if (counted)
            setupgrade::addLaterColumns(m_db); // as the clerk's program opens the set
        for (const int lines : {300, 6000, 20000}) {
            SCOPED_TRACE(std::to_string(lines) + (counted ? " lines, commits counted" : " lines"));
            addLines(m_db, lines);
            sql::ListModel list;
            ASSERT_EQ(list.open(m_db, linesOfW1()).count, lines);
            qint64 longest = 0;
            while (list.canFetchMore()) {
                sql::run(otherProgram->db(), "UPDATE 入库信息详表 SET zy = zy || 'x' WHERE ckmc = 'W2'");
                const qint64 before = list.rowsRead();
                list.fetchMore();
                longest = std::max(longest, list.rowsRead() - before);
            }
            EXPECT_LE(longest, sql::ListModel::kBatch);
            EXPECT_EQ(list.rowCount(), lines);
            EXPECT_FALSE(list.changed());
        }
    }
}

// A real as the engine keeps it is the same real when the list reads it again: a server's NaN equals NaN, -0 is 0
// (a writer putting -0 over 0 changes nothing the engine tells apart). Beside other commits to the table, no list says
// it changed, in its summed column neither.
TEST_P(ListModelTest, RealsAreComparedAsTheEngineKeepsThem) {
    testsupport::ProgramFolder folder;
    if (!onSqlite())
        datagen::createSchema(m_db, schema::Database::AccountSet);
    addLines(m_db, 700);
    sql::run(m_db, "UPDATE 入库信息详表 SET je = 0 WHERE djbh = 'D00000'");
    if (!onSqlite())
        sql::run(m_db, "UPDATE 入库信息详表 SET je = 'NaN' WHERE djbh IN ('D00001', 'D00040')");
    const std::unique_ptr<testsupport::OtherConnection> otherProgram = otherProgramOnTheSet();
    for (const int wholeUpTo : {sql::ListModel::kWhole, 300}) {
        for (const bool scrolled : {true, false}) {
            SCOPED_TRACE(std::string(wholeUpTo == 300 ? "a long list" : "a list read whole") +
                         (scrolled ? ", scrolled" : ", 最后"));
            sql::ListModel list;
            ASSERT_EQ(list.open(m_db, linesOfW1(wholeUpTo)).count, 700);
            sql::run(otherProgram->db(), onSqlite()
                                             ? "UPDATE 入库信息详表 SET je = -0.0 WHERE djbh = 'D00000'"
                                             : "UPDATE 入库信息详表 SET je = '-0'::float8 WHERE djbh = 'D00000'");
            while (list.canFetchMore()) {
                sql::run(otherProgram->db(), "UPDATE 入库信息详表 SET zy = zy || 'x' WHERE ckmc = 'W2'");
                if (!scrolled)
                    break;
                list.fetchMore();
            }
            sql::fetchAll(list);
            EXPECT_EQ(list.rowCount(), 700);
            EXPECT_FALSE(list.changed());
            if (!onSqlite()) {
                EXPECT_TRUE(std::isnan(list.value(12, list.fieldIndex("je")).toDouble()))
                    << show(list.value(12, list.fieldIndex("je")));
            }
            sql::run(otherProgram->db(), "UPDATE 入库信息详表 SET je = 0 WHERE djbh = 'D00000'");
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, ListModelTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "PostgreSQL" : "SQLite"; });

} // namespace
