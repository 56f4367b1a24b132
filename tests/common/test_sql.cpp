#include "common/connectionstate.h"
#include "common/sql.h"
#include "common/sqlarrays.h"

#include "tests/support/testsupport.h"

#include <QDate>
#include <QDateTime>
#include <QTemporaryDir>
#include <QTime>
#include <QUuid>
#include <cmath>
#include <gtest/gtest.h>

namespace {

int count(const QSqlDatabase& db, const QString& table) {
    return sql::scalar(db, "SELECT count(*) FROM " + table).toInt();
}

TEST(Sql, ValuesAreBoundNotPasted) {
    testsupport::TempAccountSet set;
    const QString hostile = QStringLiteral("x'; DROP TABLE 仓库信息表; --");
    sql::insertRow(set.db(), "仓库信息表", {{"ckmc", hostile}, {"bz", "a"}});
    EXPECT_EQ(sql::scalar(set.db(), "SELECT bz FROM 仓库信息表 WHERE ckmc=?", {hostile}).toString(), "a");
    EXPECT_EQ(sql::updateWhere(set.db(), "仓库信息表", {{"bz", "b"}}, {{"ckmc", hostile}}), 1);
    EXPECT_EQ(sql::updateWhere(set.db(), "仓库信息表", {{"bz", "c"}}, {{"ckmc", "nobody"}}), 0);
    EXPECT_EQ(count(set.db(), "仓库信息表"), 1);
}

TEST(Sql, WritesTakeCatalogueNamesOnly) {
    testsupport::TempAccountSet set;
    EXPECT_THROW(sql::insertRow(set.db(), "no_such_table", {{"a", 1}}), sql::Error);
    EXPECT_THROW(sql::insertRow(set.db(), "仓库信息表", {{"ckmc) values ('x'); --", 1}}), sql::Error);
    EXPECT_THROW(sql::updateWhere(set.db(), "仓库信息表", {{"bz", "x"}}, {{"1=1 or ckmc", "a"}}), sql::Error);
    EXPECT_THROW(sql::exec(set.db(), "SELECT * FROM nowhere"), sql::Error);
    try {
        sql::exec(set.db(), "SELECT * FROM nowhere");
    } catch (const sql::Error& e) {
        EXPECT_TRUE(e.text().contains("nowhere")); // the driver's text reaches the caller
    }
}

TEST(Sql, EditFirstOrAppendMakesTheOnlyRowOnce) {
    testsupport::TempAccountSet set;
    sql::editFirstOrAppend(set.db(), "系统信息表", {{"yhmc", "甲"}, {"sjlj", "/a.mdb"}});
    sql::editFirstOrAppend(set.db(), "系统信息表", {{"yhmc", "乙"}});
    const auto rows = sql::rows(set.db(), "SELECT yhmc, sjlj FROM 系统信息表");
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows.first().value("yhmc").toString(), "乙");
    EXPECT_EQ(rows.first().value("sjlj").toString(), "/a.mdb");
}

TEST(Sql, LikePatternsEscapeWildcards) {
    EXPECT_EQ(sql::likePrefix("ab"), "ab%");
    EXPECT_EQ(sql::likePrefix("5%_\\"), "5\\%\\_\\\\%");
    EXPECT_EQ(sql::likeContains("x"), "%x%");
}

TEST(Sql, TransactionsCommitWholeOrNothing) {
    testsupport::TempAccountSet set;
    const QSqlDatabase db = set.db();
    {
        sql::Transaction tx(db);
        sql::insertRow(db, "仓库信息表", {{"ckmc", "一"}});
        sql::insertRow(db, "货位信息表", {{"ckmc", "一"}, {"hwmc", "A"}});
        tx.commit();
    }
    EXPECT_EQ(count(db, "仓库信息表"), 1);

    // A failure half-way leaves nothing of the change.
    try {
        sql::Transaction tx(db);
        sql::insertRow(db, "仓库信息表", {{"ckmc", "二"}});
        sql::insertRow(db, "库存信息表", {{"sl", ""}});
        tx.commit();
    } catch (const sql::Error&) {
    }
    EXPECT_EQ(count(db, "仓库信息表"), 1);
    EXPECT_EQ(count(db, "库存信息表"), 0);

    // Inner guards are savepoints: an inner step abandoned without commit undoes its own part only.
    {
        sql::Transaction outer(db);
        sql::insertRow(db, "仓库信息表", {{"ckmc", "三"}});
        {
            sql::Transaction inner(db);
            sql::insertRow(db, "仓库信息表", {{"ckmc", "四"}});
        }
        outer.commit();
    }
    EXPECT_EQ(count(db, "仓库信息表"), 2);
    EXPECT_EQ(sql::scalar(db, "SELECT count(*) FROM 仓库信息表 WHERE ckmc='四'").toInt(), 0);
    {
        sql::Transaction outer(db);
        {
            sql::Transaction inner(db);
            sql::insertRow(db, "仓库信息表", {{"ckmc", "五"}});
            inner.commit();
        }
        {
            sql::Transaction sibling(db); // a second savepoint after the first one was released
            sql::insertRow(db, "仓库信息表", {{"ckmc", "五乙"}});
            sibling.commit();
        }
    } // the outer guard left without commit takes its committed inner steps with it
    EXPECT_EQ(count(db, "仓库信息表"), 2);
    {
        sql::Transaction outer(db);
        {
            sql::Transaction inner(db);
            sql::insertRow(db, "仓库信息表", {{"ckmc", "五"}});
            inner.commit();
        }
        outer.commit();
    }
    EXPECT_EQ(count(db, "仓库信息表"), 3);

    // A committed guard still in scope does not swallow the next transaction.
    sql::Transaction first(db);
    sql::insertRow(db, "仓库信息表", {{"ckmc", "六"}});
    first.commit();
    try {
        sql::Transaction second(db);
        sql::insertRow(db, "仓库信息表", {{"ckmc", "七"}});
        throw sql::Error("abandoned");
    } catch (const sql::Error&) {
    }
    EXPECT_EQ(count(db, "仓库信息表"), 4);
}

TEST(Sql, CachedStatementsTakeFreshValuesAndHoldNoLock) {
    testsupport::TempAccountSet set;
    const QSqlDatabase db = set.db();
    sql::insertRow(db, "仓库信息表", {{"ckmc", "甲"}, {"bz", "1"}});
    sql::insertRow(db, "仓库信息表", {{"ckmc", "乙"}});              // another column set, another text
    sql::insertRow(db, "仓库信息表", {{"ckmc", "丙"}, {"bz", "3"}}); // the first text again
    const QString bz = "SELECT bz FROM 仓库信息表 WHERE ckmc=?";
    EXPECT_EQ(sql::scalar(db, bz, {"甲"}).toString(), "1");
    EXPECT_TRUE(sql::scalar(db, bz, {"乙"}).isNull());
    EXPECT_EQ(sql::scalar(db, bz, {"丙"}).toString(), "3");
    EXPECT_FALSE(sql::scalar(db, bz, {"丁"}).isValid());
    // Only the first row of a many-row read was taken: the statement must still not hold the file.
    EXPECT_TRUE(sql::scalar(db, "SELECT ckmc FROM 仓库信息表 ORDER BY seq").isValid());
    EXPECT_EQ(sql::updateWhere(db, "仓库信息表", {{"bz", "x"}}, {{"bz", QVariant()}}), 1);
    EXPECT_EQ(sql::updateWhere(db, "仓库信息表", {{"bz", "y"}}, {{"bz", "x"}}), 1);

    SqliteFile other = SqliteFile::open(set.path());
    sql::exec(other.db(), "PRAGMA busy_timeout=200");
    sql::Transaction tx(other.db());
    sql::insertRow(other.db(), "仓库信息表", {{"ckmc", "丁"}, {"bz", "4"}});
    EXPECT_NO_THROW(tx.commit());
    EXPECT_EQ(sql::scalar(db, bz, {"乙"}).toString(), "y");
    // A read left open would hold its snapshot (or its lock): the row the other connection committed after the
    // reads above must be seen.
    EXPECT_EQ(sql::scalar(db, bz, {"丁"}).toString(), "4");
    EXPECT_EQ(count(db, "仓库信息表"), 4);

    // A connection that goes away takes its statements with it; a new one on the same file prepares afresh.
    const QString path = set.path();
    for (int i = 0; i < 3; ++i) {
        SqliteFile again = SqliteFile::open(path);
        EXPECT_EQ(sql::scalar(again.db(), bz, {"丙"}).toString(), "3");
    }
}

// SQLite rolls the whole transaction back on its own after an I/O error, a full disk or RAISE(ROLLBACK): the inner
// guard's savepoint is gone with it. Nothing may go on outside a transaction, and the outer guard reports the
// failure instead of committing.
TEST(Sql, AWholeTransactionRolledBackBySqliteFailsEveryOpenGuard) {
    testsupport::TempAccountSet set;
    const QSqlDatabase db = set.db();
    sql::exec(db, "CREATE TRIGGER whole BEFORE INSERT ON 货位信息表 BEGIN SELECT RAISE(ROLLBACK, '磁盘出错'); END");
    QString reported;
    try {
        sql::Transaction outer(db);
        sql::insertRow(db, "仓库信息表", {{"ckmc", "一"}});
        try {
            sql::Transaction inner(db);
            sql::insertRow(db, "货位信息表", {{"ckmc", "一"}, {"hwmc", "A"}});
            inner.commit();
            ADD_FAILURE() << "the trigger did not fire";
        } catch (const sql::Error&) {
        }
        // The caller goes on as if only the inner part had been undone.
        EXPECT_THROW(sql::insertRow(db, "仓库信息表", {{"ckmc", "二"}}), sql::Error);
        EXPECT_THROW(sql::Transaction again(db), sql::Error);
        outer.commit();
        ADD_FAILURE() << "the outer guard committed";
    } catch (const sql::Error& e) {
        reported = e.text();
    }
    EXPECT_EQ(reported, "磁盘出错");
    EXPECT_EQ(count(db, "仓库信息表"), 0);

    // The same when a statement outside an inner guard ends it, and the caller commits all the same.
    try {
        sql::Transaction tx(db);
        sql::insertRow(db, "仓库信息表", {{"ckmc", "三"}});
        EXPECT_THROW(sql::insertRow(db, "货位信息表", {{"ckmc", "三"}, {"hwmc", "B"}}), sql::Error);
        tx.commit();
        ADD_FAILURE() << "a transaction SQLite had rolled back was reported as committed";
    } catch (const sql::Error& e) {
        EXPECT_EQ(e.text(), "磁盘出错");
    }
    EXPECT_EQ(count(db, "仓库信息表"), 0);

    // The connection is free for the next transaction.
    sql::exec(db, "DROP TRIGGER whole");
    {
        sql::Transaction outer(db);
        sql::insertRow(db, "仓库信息表", {{"ckmc", "四"}});
        sql::Transaction inner(db);
        sql::insertRow(db, "货位信息表", {{"ckmc", "四"}, {"hwmc", "C"}});
        inner.commit();
        outer.commit();
    }
    EXPECT_EQ(count(db, "仓库信息表"), 1);
    EXPECT_EQ(count(db, "货位信息表"), 1);
}

TEST(Sql, ABusyDatabaseSaysSoShortly) {
    testsupport::TempAccountSet set;
    sql::Transaction holder(set.db());
    sql::insertRow(set.db(), "仓库信息表", {{"ckmc", "甲"}});
    SqliteFile other = SqliteFile::open(set.path());
    sql::exec(other.db(), "PRAGMA busy_timeout=100");
    try {
        sql::Transaction tx(other.db());
        ADD_FAILURE() << "a second writer got in";
    } catch (const sql::Error& e) {
        EXPECT_EQ(e.cause(), sql::Error::Cause::Busy);
        EXPECT_FALSE(e.text().contains("BEGIN"));
        EXPECT_FALSE(e.text().isEmpty());
    }
    // The failed guard left nothing open: once the holder is done the second writer gets in.
    holder.commit();
    sql::Transaction tx(other.db());
    sql::insertRow(other.db(), "仓库信息表", {{"ckmc", "乙"}});
    tx.commit();
    EXPECT_EQ(count(set.db(), "仓库信息表"), 2);
}

TEST(Sql, TransactionsOnPostgres) {
    SKIP_WITHOUT_PG(server);
    testsupport::PgDatabase pg(*server, testsupport::uniqueDatabaseName("tx"));
    sql::exec(pg.db(), "CREATE TABLE t (v double precision)");
    try {
        sql::Transaction tx(pg.db());
        sql::exec(pg.db(), "INSERT INTO t VALUES (?)", {1.5});
        sql::exec(pg.db(), "INSERT INTO t VALUES (?)", {QStringLiteral("")});
        tx.commit();
    } catch (const sql::Error&) {
    }
    EXPECT_EQ(count(pg.db(), "t"), 0);
    {
        sql::Transaction tx(pg.db());
        sql::exec(pg.db(), "INSERT INTO t VALUES (?)", {2.5});
        tx.commit();
    }
    EXPECT_EQ(count(pg.db(), "t"), 1);

    // A failed statement inside a savepoint does not spoil the rest of the transaction.
    {
        sql::Transaction outer(pg.db());
        sql::exec(pg.db(), "INSERT INTO t VALUES (?)", {3.5});
        try {
            sql::Transaction inner(pg.db());
            sql::exec(pg.db(), "INSERT INTO t VALUES (?)", {QStringLiteral("not a number")});
            inner.commit();
        } catch (const sql::Error&) {
        }
        EXPECT_EQ(sql::scalar(pg.db(), "SELECT count(*) FROM t WHERE v=?", {3.5}).toInt(), 1);
        outer.commit();
    }
    EXPECT_EQ(count(pg.db(), "t"), 2);

    // A failed statement outside any inner guard aborts the whole transaction: PostgreSQL answers its COMMIT with a
    // rollback, which the guard reports as the failure it is.
    QString reported;
    try {
        sql::Transaction tx(pg.db());
        sql::exec(pg.db(), "INSERT INTO t VALUES (?)", {4.5});
        try {
            sql::Transaction inner(pg.db());
            sql::exec(pg.db(), "INSERT INTO t VALUES (?)", {5.5});
            inner.commit();
        } catch (const sql::Error&) {
            ADD_FAILURE() << "the inner step failed";
        }
        EXPECT_THROW(sql::exec(pg.db(), "INSERT INTO t VALUES (?)", {QStringLiteral("not a number")}), sql::Error);
        tx.commit();
        ADD_FAILURE() << "an aborted transaction was reported as committed";
    } catch (const sql::Error& e) {
        reported = e.text();
    }
    EXPECT_TRUE(reported.contains("double precision")) << reported.toStdString();
    EXPECT_EQ(count(pg.db(), "t"), 2);
    // The connection goes on with the next transaction.
    {
        sql::Transaction tx(pg.db());
        sql::exec(pg.db(), "INSERT INTO t VALUES (?)", {6.5});
        tx.commit();
    }
    EXPECT_EQ(count(pg.db(), "t"), 3);
}

// A statement handle writes and reads every kind of value as the driver's own query does, on both engines, and
// keeps a text given one value at a time until it runs.
TEST(Sql, AStatementBindsAndReadsAsTheDriverDoes) {
    const auto check = [](const QSqlDatabase& db) {
        sql::exec(db, "CREATE TABLE t (n integer, s text, r double precision)");
        const QList<QVariantList> cases{{1, QStringLiteral("甲"), 1.5},
                                        {2, QStringLiteral(""), 0.0},
                                        {3, QString(), QVariant()},
                                        {4, QVariant(), QVariant(QMetaType(QMetaType::Double))}};
        sql::Statement insert(db, "INSERT INTO t (n, s, r) VALUES (?, ?, ?)");
        for (const QVariantList& c : cases) {
            insert.run(c.at(0).toInt() * 10, c.at(1), c.at(2)); // typed where typed, the rest as variants
            QSqlQuery q(db);
            q.prepare("INSERT INTO t (n, s, r) VALUES (?, ?, ?)");
            for (const QVariant& v : c)
                q.addBindValue(v);
            ASSERT_TRUE(q.exec());
        }
        // A value too many or too few is refused, and the next run starts afresh.
        insert.add(50).add(QString::number(1234567)).add(QVariant(2.5));
        EXPECT_THROW(insert.add(QString()), sql::Error);
        insert.add(50).add(QStringLiteral("x"));
        EXPECT_THROW(insert.run(), sql::Error);
        EXPECT_THROW(insert.run(50), sql::Error);
        insert.add(50).add(QString::number(1234567)).add(QVariant(2.5)); // a temporary text, kept until the run
        EXPECT_EQ(insert.run(), 1);
        EXPECT_EQ(sql::scalar(db, "SELECT s FROM t WHERE n=50").toString(), "1234567");

        for (const QVariantList& c : cases) {
            SCOPED_TRACE(c.at(0).toInt());
            QSqlQuery driver(db);
            driver.prepare("SELECT n, s, r FROM t WHERE n=?");
            driver.addBindValue(c.at(0).toInt());
            ASSERT_TRUE(driver.exec() && driver.next());
            int rows = 0;
            sql::Statement(db, "SELECT n, s, r FROM t WHERE n=?")
                .each(
                    [&](const sql::Row& r) {
                        ++rows;
                        for (int i = 1; i < 3; ++i) {
                            EXPECT_EQ(r.isNull(i), driver.isNull(i)) << i;
                            EXPECT_EQ(r.value(i), driver.value(i)) << i;
                            EXPECT_EQ(r.value(i).typeId(), driver.value(i).typeId()) << i;
                        }
                        EXPECT_EQ(r.text(1), driver.value(1).toString());
                        EXPECT_EQ(r.real(2), driver.value(2).toDouble());
                    },
                    c.at(0).toInt() * 10);
            EXPECT_EQ(rows, 1);
        }
    };
    {
        testsupport::TempAccountSet set;
        check(set.db());
    }
    SKIP_WITHOUT_PG(server);
    testsupport::PgDatabase pg(*server, testsupport::uniqueDatabaseName("statement"));
    check(pg.db());
}

// On a server a row reads every kind of value as the driver's own query reads it: a text, a number, a date, a bool, a
// time, bytes, each at its edges, and NULL; through a statement's rows and a cursor's alike.
TEST(Sql, EveryServerValueReadsAsTheDriverReadsIt) {
    SKIP_WITHOUT_PG(server);
    testsupport::PgDatabase pg(*server, testsupport::uniqueDatabaseName("kinds"));
    const QString statement = testsupport::serverKindsStatement();
    QSqlQuery driver(pg.db());
    ASSERT_TRUE(driver.exec(statement));
    const auto sameNumber = [](std::optional<double> a, std::optional<double> b) {
        return a.has_value() == b.has_value() && (!a || *a == *b || (std::isnan(*a) && std::isnan(*b)));
    };
    const auto check = [&](const sql::Row& r) {
        ASSERT_TRUE(driver.next());
        for (int i = 0; i < driver.record().count(); ++i) {
            SCOPED_TRACE(driver.record().fieldName(i).toStdString() + " of row " + std::to_string(driver.at()));
            const QVariant v = driver.value(i);
            EXPECT_EQ(r.isNull(i), driver.isNull(i));
            EXPECT_EQ(r.text(i), v.toString());
            EXPECT_EQ(r.text(i).isNull(), v.toString().isNull());
            EXPECT_EQ(r.utf8(i).toByteArray(), v.toString().toUtf8());
            EXPECT_EQ(r.utf8(i).isNull(), v.toString().isNull());
            EXPECT_EQ(r.integer(i), v.toLongLong());
            EXPECT_TRUE(sameNumber(r.number(i), v.isNull() ? std::nullopt : std::optional<double>(v.toDouble())))
                << r.number(i).value_or(-1) << " / " << v.toDouble();
            EXPECT_TRUE(sameNumber(r.real(i), v.toDouble()));
            EXPECT_EQ(r.value(i).typeId(), v.typeId());
        }
    };
    EXPECT_EQ(sql::Statement(pg.db(), statement).each(check), 3);
    ASSERT_TRUE(driver.exec(statement));
    sql::Cursor cursor(pg.db(), statement);
    int rows = 0;
    for (; cursor.next(); ++rows)
        check(cursor.row());
    EXPECT_EQ(rows, 3);
}

// A text given as its UTF-8 bytes lands and is found as the same text given as a QString, and utf8() reads back
// text() in UTF-8, on both engines: NULL apart from the empty text, Chinese, a quote, and a value given one at a time.
TEST(Sql, ATextGivenAsUtf8IsTheSameText) {
    const auto check = [](const QSqlDatabase& db) {
        sql::exec(db, "CREATE TABLE u (n integer, s text)");
        const QStringList texts{QStringLiteral("甲乙"), QStringLiteral(""), QString(), QStringLiteral("a'b")};
        sql::Statement insert(db, "INSERT INTO u (n, s) VALUES (?, ?)");
        for (int i = 0; i < texts.size(); ++i) {
            insert.run(i, texts.at(i).toUtf8());
            insert.add(10 + i).add(texts.at(i).toUtf8()); // a temporary, kept until the run
            insert.run();
        }
        for (int i = 0; i < texts.size(); ++i) {
            SCOPED_TRACE(i);
            int rows = 0;
            sql::Statement(db, "SELECT s, n FROM u WHERE n=? OR n=?")
                .each(
                    [&](const sql::Row& r) {
                        ++rows;
                        EXPECT_EQ(r.text(0), texts.at(i));
                        EXPECT_EQ(r.text(0).isNull(), texts.at(i).isNull());
                        EXPECT_EQ(r.utf8(0).isNull(), texts.at(i).isNull());
                        EXPECT_EQ(r.utf8(0).toByteArray(), texts.at(i).toUtf8());
                        EXPECT_EQ(r.utf8(1).toByteArray(), r.text(1).toUtf8());
                    },
                    i, 10 + i);
            EXPECT_EQ(rows, 2);
            const QString count = QStringLiteral("SELECT count(*) FROM u WHERE s=?");
            EXPECT_EQ(sql::Statement(db, count).scalar(texts.at(i).toUtf8()),
                      sql::Statement(db, count).scalar(texts.at(i)));
        }
    };
    {
        testsupport::TempAccountSet set;
        check(set.db());
    }
    SKIP_WITHOUT_PG(server);
    testsupport::PgDatabase pg(*server, testsupport::uniqueDatabaseName("utf8"));
    check(pg.db());
}

// Every text a SQLite file can hold reads as the driver's own query reads it, whether its bytes are well-formed UTF-8
// or not: NULs inside, code points SQLite replaces, broken and overlong sequences, surrogates, and a file in UTF-16.
TEST(Sql, EveryTextReadsAsTheDriverReadsIt) {
    const auto check = [](const QSqlDatabase& db, const QList<QByteArray>& cases) {
        sql::exec(db, "CREATE TABLE b (n integer, s text)");
        for (int i = 0; i < cases.size(); ++i)
            sql::run(db, "INSERT INTO b (n, s) VALUES (?, CAST(? AS TEXT))", {i, cases.at(i)});
        for (int i = 0; i < cases.size(); ++i) {
            SCOPED_TRACE(QString::fromLatin1(cases.at(i).toHex(' ')).toStdString());
            QSqlQuery driver(db);
            driver.prepare("SELECT s, typeof(s) FROM b WHERE n=?");
            driver.addBindValue(i);
            ASSERT_TRUE(driver.exec() && driver.next());
            ASSERT_EQ(driver.value(1).toString(), "text");
            const QString expected = driver.value(0).toString();
            int rows = 0;
            sql::Statement(db, "SELECT s, s FROM b WHERE n=?")
                .each(
                    [&](const sql::Row& r) {
                        ++rows;
                        EXPECT_EQ(r.text(0), expected);
                        EXPECT_EQ(r.value(1), driver.value(0));
                    },
                    i);
            EXPECT_EQ(rows, 1);
        }
    };
    const QList<QByteArray> utf8{"",
                                 "abc",
                                 "甲乙",
                                 "0123456789abcdef甲0123456789abcdef乙",
                                 QByteArray("a\0b", 3),
                                 QByteArray("\0a", 2),
                                 "\xF0\x9F\x98\x80", // a code point beyond the basic plane
                                 "\xEF\xBF\xBE",
                                 "\xEF\xBF\xBF",
                                 "a\xEF\xBF\xBF"
                                 "b", // U+FFFE and U+FFFF, which SQLite replaces
                                 "\xEF\xB7\x90",
                                 "\xF0\x9F\xBF\xBE", // other non-characters
                                 "\xEF\xBB\xBF"
                                 "a", // a byte order mark
                                 "\x80",
                                 "a\x80"
                                 "b",
                                 "\xE7\x94",
                                 "ab\xE7",
                                 "\xF0\x9F\x98",
                                 "\xC2"
                                 "A", // stray and cut-off sequences
                                 "\xC0\xAF",
                                 "\xE0\x80\xAF",
                                 "\xF0\x80\x80\xAF", // overlong forms
                                 "\xED\xA0\x80",
                                 "\xED\xBF\xBF",
                                 "\xED\xA0\xBD\xED\xB8\x80", // surrogates written as UTF-8
                                 "\xF4\x90\x80\x80",
                                 "\xF5\x80\x80\x80",
                                 "\xFE",
                                 "\xFF", // past U+10FFFF, bytes never in UTF-8
                                 "abcdefghij\xFFklmnopqrstuv甲"};
    {
        testsupport::TempAccountSet set;
        check(set.db(), utf8);
    }
    // A file kept in UTF-16: its texts are SQLite's own UTF-16, an unpaired surrogate and a NUL included.
    QTemporaryDir dir;
    const QString name = QStringLiteral("utf16");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", name);
        db.setDatabaseName(dir.filePath("utf16.db"));
        ASSERT_TRUE(db.open());
        sql::exec(db, "PRAGMA encoding='UTF-16le'");
        check(db, {"", QByteArray("a\0b\0", 4), QByteArray("\x32\x75", 2),
                   QByteArray("\x00\xD8"
                              "a\0",
                              4),
                   QByteArray("\x3D\xD8\x00\xDE", 4)});
        sql::dropStatements(db);
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

// On a SQLite file every road a value takes past the driver (a statement handle's list or one value at a time, the
// helpers, a row stream) binds it as the driver's own query does, whatever its kind: the SQLite type and the value.
TEST(Sql, EveryKindOfValueIsBoundAsTheDriverBindsIt) {
    testsupport::TempAccountSet set;
    const QSqlDatabase db = set.db();
    const QString probe = QStringLiteral("SELECT typeof(?), quote(?)");
    const QVariantList values{true,
                              5,
                              5u,
                              qlonglong(-5),
                              qulonglong(5),
                              qulonglong(18446744073709551615ull),
                              QVariant::fromValue(long(5)),
                              QVariant::fromValue(ulong(5)),
                              QVariant::fromValue(short(5)),
                              QVariant::fromValue(ushort(5)),
                              QVariant::fromValue(char(65)),
                              QVariant::fromValue(uchar(65)),
                              QVariant::fromValue(qint8(65)),
                              1.1,
                              0.1f,
                              QStringLiteral("甲"),
                              QString(),
                              QStringLiteral(""),
                              QByteArray("ab"),
                              QByteArray(),
                              QDate(2026, 1, 2),
                              QDate(),
                              QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5, 6)),
                              QDateTime(),
                              QTime(3, 4, 5, 6),
                              QTime(),
                              QUuid(),
                              QVariant(QMetaType::fromType<double>()),
                              QVariant(),
                              QChar(u'z'),
                              QStringList{"a", "b"}};
    for (const QVariant& v : values) {
        SCOPED_TRACE(std::string(v.typeName() ? v.typeName() : "invalid") + " " + v.toString().toStdString());
        QSqlQuery driver(db);
        ASSERT_TRUE(driver.prepare(probe));
        driver.addBindValue(v);
        driver.addBindValue(v);
        ASSERT_TRUE(driver.exec() && driver.next());
        const QStringList expected{driver.value(0).toString(), driver.value(1).toString()};

        // The roads that read: a handle's list, the helpers, a row stream.
        QStringList handle, helper, stream;
        sql::Statement(db, probe).each([&](const sql::Row& r) { handle = {r.text(0), r.text(1)}; }, QVariantList{v, v});
        const QSqlRecord record = sql::rows(db, probe, {v, v}).value(0);
        helper = {record.value(0).toString(), record.value(1).toString()};
        sql::RowStream rows(db, probe, {v, v});
        ASSERT_TRUE(rows.next());
        stream = {rows.text(0), rows.text(1)};
        // The roads that write, into a column that keeps what it is given: a list, a variant, one at a time.
        sql::exec(db, "CREATE TABLE bound (v, w)");
        sql::Statement insert(db, "INSERT INTO bound (v, w) VALUES (?, ?)");
        insert.run(QVariantList{v, v});
        insert.run(v, v);
        insert.add(QVariant(v)).add(QVariant(v)); // temporaries, kept until the run
        insert.run();
        sql::run(db, "INSERT INTO bound (v, w) VALUES (?, ?)", {v, v});
        const QList<QVariantList> written = sql::rowValues(db, "SELECT typeof(v), quote(w) FROM bound");
        sql::exec(db, "DROP TABLE bound");
        ASSERT_EQ(written.size(), 4);
        for (const QVariantList& row : written)
            EXPECT_EQ((QStringList{row.at(0).toString(), row.at(1).toString()}), expected);
        EXPECT_EQ(handle, expected);
        EXPECT_EQ(helper, expected);
        EXPECT_EQ(stream, expected);
    }
}

// An array sent as one value reads back on the server element by element as it was added: quotes, backslashes,
// separators and braces inside texts, the word NULL as a text, the empty text apart from NULL, and numbers exactly.
TEST(SqlArrays, EveryElementReadsBackOnTheServerAsAdded) {
    SKIP_WITHOUT_PG(server);
    testsupport::PgDatabase pg(*server, testsupport::uniqueDatabaseName("arrays"));
    const QStringList texts{QStringLiteral("螺丝 M6"),
                            QStringLiteral("a\"b"),
                            QStringLiteral("c\\d"),
                            QStringLiteral("e,f"),
                            QStringLiteral("{g}"),
                            QStringLiteral("NULL"),
                            QString(""),
                            QString(),
                            QStringLiteral(" lead and trail "),
                            QStringLiteral("x'y"),
                            QStringLiteral("\\\"")};
    sql::ArrayText textArray;
    for (const QString& t : texts)
        textArray.add(t);
    QStringList back;
    QList<bool> nulls;
    sql::Statement(pg.db(), "SELECT t, t IS NULL FROM unnest(?::text[]) WITH ORDINALITY AS u(t, n) ORDER BY n")
        .each(
            [&](const sql::Row& r) {
                back << r.text(0);
                nulls << (r.integer(1) != 0);
            },
            textArray.value());
    ASSERT_EQ(back.size(), texts.size());
    for (qsizetype i = 0; i < texts.size(); ++i) {
        EXPECT_EQ(nulls.at(i), texts.at(i).isNull()) << i;
        if (!texts.at(i).isNull()) {
            EXPECT_EQ(back.at(i), texts.at(i)) << i;
        }
    }

    const QList<double> numbers{0.1, -2.675, 1e300, 5e-324, 123456789012345.67, -1e-7, 3};
    sql::ArrayText numberArray;
    for (double v : numbers)
        numberArray.add(v);
    QList<double> read;
    sql::Statement(pg.db(), "SELECT v FROM unnest(?::float8[]) WITH ORDINALITY AS u(v, n) ORDER BY n")
        .each([&](const sql::Row& r) { read << r.real(0); }, numberArray.value());
    EXPECT_EQ(read, numbers);

    // Empty on every element: one NULL for the whole array.
    sql::ArrayText empty;
    empty.addFilled(QString()).addFilled(QStringLiteral("")).addNull();
    EXPECT_TRUE(empty.value().isNull());
    EXPECT_EQ(empty.size(), 3);
}

} // namespace
