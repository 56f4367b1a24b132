/*
 * Tests the account-set schema against live databases. A parameterized fixture runs the same
 * checks on a temporary SQLite file and on a PostgreSQL database built with datagen's schema. The
 * server case is skipped when no server can be had. The checks insert and read back one row per
 * table, match text case-insensitively with equals and LIKE, refuse bad numbers and dates, and
 * keep ordering columns unreused. Plain tests then build the other database kinds in SQLite, check
 * identifier quoting and catalogue lookups, and ask SQLite's planner whether key lookups use an
 * index.
 */
#include "common/schema.h"
#include "common/sql.h"
#include "scripts/datagen/datagen.h"

#include "tests/support/testsupport.h"

#include <QSqlField>
#include <gtest/gtest.h>
#include <memory>

namespace {

// The same checks on a SQLite file and on a PostgreSQL database.
class SchemaOnEngine : public ::testing::TestWithParam<schema::Engine> {
protected:
    // The SQLite branch returns before createSchema, so createSchema runs only on the fresh
    // PostgreSQL database.
    void SetUp() override {
        if (GetParam() == schema::Engine::Sqlite) {
            m_file = std::make_unique<testsupport::TempAccountSet>();
            m_db = m_file->db();
            return;
        }
        QString why;
        auto server = testsupport::PgServer::get(&why);
        // PgServer::get fills why when it returns nothing, so the test is reported as skipped with
        // that reason rather than failing.
        if (!server)
            GTEST_SKIP() << why.toStdString();
        m_pg = std::make_unique<testsupport::PgDatabase>(*server, testsupport::uniqueDatabaseName("schema"));
        m_db = m_pg->db();
        datagen::createSchema(m_db, schema::Database::AccountSet);
    }
    // Only one of m_file and m_pg is set for a given parameter. It owns the database that m_db
    // points into, so it must live as long as m_db is used.
    std::unique_ptr<testsupport::TempAccountSet> m_file;
    std::unique_ptr<testsupport::PgDatabase> m_pg;
    QSqlDatabase m_db;
};

// Gives each column kind a value that changes with n, so the columns of one row hold different
// values. AutoNumber gets an invalid QVariant, but the only caller skips those columns.
QVariant sampleValue(const schema::Column& c, int n) {
    switch (c.kind) {
    case schema::Kind::Text:
        return QStringLiteral("值%1Ab").arg(n);
    case schema::Kind::Real:
        return 1.25 + n;
    case schema::Kind::Integer:
        return qlonglong(7 + n);
    case schema::Kind::Date:
        // The day is 10 + n % 18, which keeps it between 10 and 27 with two digits. For example, n
        // = 20 gives "2026-12-12".
        return QStringLiteral("2026-12-%1").arg(10 + n % 18);
    case schema::Kind::DateTime:
        // The seconds are 10 + n % 40, which keeps them between 10 and 49.
        return QStringLiteral("2026-12-13 10:11:%1").arg(10 + n % 40);
    case schema::Kind::AutoNumber:
        break;
    }
    return {};
}

// n counts only non-AutoNumber columns. Each table starts empty in the fresh set, so exactly one
// row must come back.
TEST_P(SchemaOnEngine, EveryTableTakesAndGivesBackARow) {
    for (const schema::Table& t : schema::tables(schema::Database::AccountSet)) {
        QVariantMap values;
        int n = 0;
        for (const schema::Column& c : t.columns)
            if (c.kind != schema::Kind::AutoNumber)
                values.insert(c.name, sampleValue(c, n++));
        ASSERT_NO_THROW(sql::insertRow(m_db, t.name, values)) << t.name.toStdString();
        const auto rows = sql::rows(m_db, "SELECT * FROM " + schema::quoteIdentifier(t.name));
        ASSERT_EQ(rows.size(), 1) << t.name.toStdString();
        for (auto it = values.begin(); it != values.end(); ++it) {
            const QVariant got = rows.first().value(it.key());
            // Doubles are compared numerically. Every other value is compared as text, so an
            // integer 7 read back from either engine matches "7".
            if (it.value().typeId() == QMetaType::Double)
                EXPECT_DOUBLE_EQ(got.toDouble(), it.value().toDouble())
                    << t.name.toStdString() << "." << it.key().toStdString();
            else
                EXPECT_EQ(got.toString(), it.value().toString())
                    << t.name.toStdString() << "." << it.key().toStdString();
        }
    }
}

TEST_P(SchemaOnEngine, TextComparesWithoutRegardToCaseForEqualsAndLikePrefix) {
    // "g%x" holds a literal %, so a prefix search for "G%" must find only that row and not every
    // row.
    for (const char* bs : {"GYS", "KH", "g%x"})
        sql::insertRow(m_db, "往来单位信息表", {{"bs", bs}, {"dwjc", QStringLiteral("单位") + bs}});
    const auto count = [&](const QString& where, const QVariant& v) {
        return sql::scalar(m_db, "SELECT count(*) FROM 往来单位信息表 WHERE " + where, {v}).toInt();
    };
    EXPECT_EQ(count("bs = ?", "gys"), 1);
    EXPECT_EQ(count("bs = ?", "Gys"), 1);
    EXPECT_EQ(count("bs like ? escape '\\'", sql::likePrefix("gy")), 1);
    // The prefix "g" matches both "GYS" and "g%x", giving 2. The longer "gy" at the line above
    // matches "GYS" alone.
    EXPECT_EQ(count("bs like ? escape '\\'", sql::likePrefix("g")), 2);
    EXPECT_EQ(count("bs like ? escape '\\'", sql::likePrefix("G%")), 1); // "%" taken literally
    // likePrefix escapes "_", so it is not a one-character wildcard. No bs starts with an
    // underscore, so the count is 0.
    EXPECT_EQ(count("bs like ? escape '\\'", sql::likePrefix("_")), 0);
    // "%ys%" finds dwjc "单位GYS" only, again without regard to case.
    EXPECT_EQ(count("dwjc like ? escape '\\'", sql::likeContains("ys")), 1);
    // Right keys: the menu's "N27" finds the stored "n27".
    sql::insertRow(m_db, "用户权限表", {{"yhmc", "甲"}, {"yhqx", "n27"}, {"pd", "true"}});
    // Two of the three conditions differ only in case from the stored row, "N27" against "n27" and
    // "TRUE" against "true", and the row must still match.
    EXPECT_EQ(
        sql::scalar(m_db, "SELECT count(*) FROM 用户权限表 WHERE yhmc=? AND yhqx=? AND pd=?", {"甲", "N27", "TRUE"})
            .toInt(),
        1);
}

TEST_P(SchemaOnEngine, NumericAndDateColumnsRefuseBadValues) {
    // Returns true only when insertRow throws sql::Error. Any other exception propagates and fails
    // the test.
    const auto refused = [&](const QString& table, const QVariantMap& values) {
        try {
            sql::insertRow(m_db, table, values);
        } catch (const sql::Error&) {
            return true;
        }
        return false;
    };
    EXPECT_TRUE(refused("库存信息表", {{"sl", ""}}));
    EXPECT_TRUE(refused("库存信息表", {{"je", "abc"}}));
    // This is the only row in 库存信息表 that gets in, so the scalar read at the end returns its 12.5.
    EXPECT_FALSE(refused("库存信息表", {{"sl", "12.5"}})); // the text of a number is converted
    EXPECT_TRUE(refused("入库信息表", {{"bh", ""}}));
    EXPECT_TRUE(refused("入库信息表", {{"rdrq", "2026-12-13 10:00:00"}}));
    // An impossible day is refused as well as a malformed one. The leap day below is accepted.
    EXPECT_TRUE(refused("入库信息表", {{"rdrq", "2026-02-30"}}));
    EXPECT_TRUE(refused("入库信息表", {{"rdrq", "2026-1-5"}}));
    EXPECT_TRUE(refused("入库信息表", {{"rdrq", ""}}));
    EXPECT_FALSE(refused("入库信息表", {{"rdrq", "2024-02-29"}}));
    // date1 takes "0000-00-00" as text.
    EXPECT_FALSE(refused("日期表", {{"date1", "0000-00-00"}})); // the period table holds plain text
    EXPECT_EQ(sql::scalar(m_db, "SELECT sl FROM 库存信息表").toDouble(), 12.5);
}

TEST_P(SchemaOnEngine, OrderColumnsKeepInsertionOrderAndAreNotReused) {
    for (const char* bm : {"c", "a", "b"})
        sql::insertRow(m_db, "入库信息详表", {{"djbh", "RKD-1"}, {"bm", bm}});
    // The table and column names are pasted unquoted. This works for the names passed in here.
    const auto order = [&](const QString& table, const QString& col) {
        QStringList out;
        for (const QSqlRecord& r : sql::rows(m_db, QStringLiteral("SELECT bm FROM %1 ORDER BY %2").arg(table, col)))
            out << r.value(0).toString();
        return out.join(QLatin1Char(','));
    };
    // bm values go in as c, a, b, and ordering by bh gives them back in that same insertion order
    // rather than sorted.
    EXPECT_EQ(order("入库信息详表", "bh"), "c,a,b");
    const qlonglong last = sql::scalar(m_db, "SELECT max(bh) FROM 入库信息详表").toLongLong();
    sql::exec(m_db, "DELETE FROM 入库信息详表 WHERE bh=?", {last});
    sql::insertRow(m_db, "入库信息详表", {{"djbh", "RKD-1"}, {"bm", "d"}});
    // After the row with the highest bh is deleted, the next insert still gets a larger bh. The
    // freed number is not handed out again, so the order reads "c,a,d".
    EXPECT_GT(sql::scalar(m_db, "SELECT max(bh) FROM 入库信息详表").toLongLong(), last);
    EXPECT_EQ(order("入库信息详表", "bh"), "c,a,d");

    for (const char* bm : {"z", "y", "x"})
        sql::insertRow(m_db, "csrk", {{"bm", bm}});
    // csrk orders by seq instead of bh, as orderColumn confirms below.
    EXPECT_EQ(order("csrk", "seq"), "z,y,x");
    EXPECT_EQ(schema::findTable(schema::Database::AccountSet, "csrk")->orderColumn(), "seq");
    EXPECT_EQ(schema::findTable(schema::Database::AccountSet, "盘点信息详表")->orderColumn(), "bh");
}

INSTANTIATE_TEST_SUITE_P(Engines, SchemaOnEngine, ::testing::Values(schema::Engine::Sqlite, schema::Engine::Postgres),
                         [](const auto& info) {
                             // Names each instance Sqlite or Postgres instead of a numeric index.
                             return std::string(info.param == schema::Engine::Sqlite ? "Sqlite" : "Postgres");
                         });

TEST(Schema, EveryDatabaseBuildsInSqlite) {
    for (schema::Database which : {schema::Database::System, schema::Database::Report, schema::Database::Help,
                                   schema::Database::SysBase, schema::Database::Master}) {
        QTemporaryDir dir;
        // Each database kind gets its own temporary directory, so the files named x.mdb never
        // collide.
        SqliteFile f = SqliteFile::create(dir.filePath("x.mdb"));
        ASSERT_NO_THROW(datagen::createSchema(f.db(), which));
        EXPECT_FALSE(schema::tables(which).isEmpty());
    }
}

// The cases show names starting with a digit and the word "row" get double quotes. Plain ASCII and
// Chinese names stay bare.
TEST(Schema, NamesAreQuotedOnlyWhereNeeded) {
    EXPECT_EQ(schema::quoteIdentifier("bm"), "bm");
    EXPECT_EQ(schema::quoteIdentifier("库存信息表"), "库存信息表");
    EXPECT_EQ(schema::quoteIdentifier("1"), "\"1\"");
    EXPECT_EQ(schema::quoteIdentifier("row"), "\"row\"");
    // The 21 columns are "1" to "20" plus seq.
    EXPECT_EQ(schema::findTable(schema::Database::AccountSet, "打印内容表")->columns.size(), 21); // "1".."20" + seq
    EXPECT_EQ(schema::findTable(schema::Database::AccountSet, "print_colrow")->column("50")->kind, schema::Kind::Text);
    EXPECT_EQ(schema::findTable(schema::Database::AccountSet, "col_num")->column("50")->kind, schema::Kind::Integer);
    // findTable looks only in the database it is given. This table is absent from the account set
    // but present in System.
    EXPECT_EQ(schema::findTable(schema::Database::AccountSet, "帐套信息表"), nullptr);
    EXPECT_NE(schema::findTable(schema::Database::System, "帐套信息表"), nullptr);
}

TEST(Schema, KeyLookupsUseAnIndexInSqlite) {
    testsupport::TempAccountSet set;
    const QStringList lookups{"SELECT * FROM 库存信息表 WHERE ckmc=? AND bm=?",
                              "SELECT * FROM 入库信息详表 WHERE djbh=?",
                              "SELECT * FROM 入库信息表 WHERE rdrq BETWEEN ? AND ?",
                              "SELECT * FROM 货品信息表 WHERE bm=?",
                              "SELECT * FROM 用户权限表 WHERE yhmc=? AND yhqx=?",
                              "SELECT * FROM 借货统计表 WHERE dwjc=? AND bm=?",
                              "SELECT * FROM 往来单位信息表 WHERE bs=? AND dwjc=?",
                              "SELECT * FROM 盘点信息详表 WHERE pdhm=?",
                              "SELECT * FROM 单据审核表 WHERE djbh=?"};
    for (const QString& q : lookups) {
        QString plan;
        QVariantList binds;
        // Binds one "a" per '?' in the query, two for the first query, so SQLite can prepare it
        // and report a plan.
        for (int i = 0; i < q.count(QLatin1Char('?')); ++i)
            binds << QStringLiteral("a");
        for (const QSqlRecord& r : sql::rows(set.db(), "EXPLAIN QUERY PLAN " + q, binds))
            plan += r.value("detail").toString() + ";";
        EXPECT_TRUE(plan.contains("USING INDEX")) << q.toStdString() << " -> " << plan.toStdString();
    }
}

} // namespace
