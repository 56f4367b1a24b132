/*
 * Tests PrintSource, which chooses the current account set, copies that set's staged 打印内容表 rows
 * into report1 of data/report.mdb, and hands the copied rows over for the grid. A file set named
 * by sjlj is chosen first; otherwise a server named by zjmc and ztmc is used. Closing deletes only
 * the rows that were loaded from the set. Before each PrintSource is opened, the fixture helpers
 * create sets, stage rows in them and name the current set.
 */
#include "printmanagerfixture.h"

#include "printmanager/printsource.h"

using qxprinter::PrintSource;

namespace {

// Only gives the fixture its own name, so these tests are grouped under it.
class Source : public PrintManagerTest {};

} // namespace

TEST_F(Source, TheCurrentSetIsTheFileSetFirstThenTheServerSet) {
    const QString fileSet = makeSet("sets/文件 帐套.mdb");
    stageIn(fileSet, {{"file"}});
    stageIn(makeSet("resrore/vorda_soft 2000.mdb"), {{"builtin"}});
    struct Case {
        const char* name;
        QString sjlj, server, database;
        QStringList loaded; // first fields of report1 afterwards; empty when the start fails
    } cases[] = {
        {"file set", fileSet, "", "", {"file"}},
        {"built-in marker", paths::builtinMarker(), "", "", {"builtin"}},
        {"both named", fileSet, "127.0.0.1:1", "nowhere", {"file"}},
        {"server without login fragment", "", "127.0.0.1:1", "nowhere", {}},
        {"nothing named", "", "", "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Names the current set by its sjlj, zjmc and ztmc keys; each case's values override those
        // of the previous case.
        nameCurrent({{"sjlj", c.sjlj}, {"zjmc", c.server}, {"ztmc", c.database}});
        {
            // Each case resets report1 to a single "old" row, so a failed start can be seen to
            // leave it untouched.
            SqliteFile report = SqliteFile::open(file("data/report.mdb"));
            sql::exec(report.db(), "DELETE FROM report1");
            sql::insertRow(report.db(), "report1", {{"1", "old"}});
        }
        PrintSource source;
        // A failed start throws but still fills the grid from report1 as it was, and records no
        // loaded rows.
        if (c.loaded.isEmpty()) {
            EXPECT_THROW(source.open(), sql::Error);
            EXPECT_TRUE(source.hasReport()); // the grid is still filled from what report1 held
            EXPECT_EQ(report1Firsts(), QStringList({"old"}));
            EXPECT_EQ(source.loadedCount(), 0);
        } else {
            // In the "both named" case the file set wins, even though the named server cannot be
            // reached.
            ASSERT_NO_THROW(source.open());
            EXPECT_EQ(report1Firsts(), c.loaded);
            EXPECT_EQ(source.names().operatorName, "张三");
        }
    }
}

TEST_F(Source, StagedRowsReplaceReport1InStagedOrder) {
    const QString set = makeSet("a.mdb");
    nameCurrent({{"sjlj", set}});
    // The captions hold an empty third entry, and the 30 data rows run from D29 down to D0 with
    // amounts 0 to 29.
    QList<QStringList> staged{{"单据编号", "金额", "", "备注"}};
    for (int i = 0; i < 30; ++i)
        staged << QStringList{QStringLiteral("D%1").arg(29 - i), QString::number(i)};
    // The total row's 435 is the sum 0 + 1 + … + 29.
    staged << QStringList{" 合  计", "435"};
    stageIn(set, staged);
    {
        SqliteFile report = SqliteFile::open(file("data/report.mdb"));
        sql::insertRow(report.db(), "report1", {{"1", "stale"}});
    }
    PrintSource source;
    source.open();
    const QList<QStringList> rows = source.report1();
    // 32 rows are one caption row, 30 data rows and the total row, and the stale row is gone.
    ASSERT_EQ(rows.size(), 32);
    EXPECT_EQ(rows.first().mid(0, 4), staged.first());
    // Staged order is kept, not sorted, so D29 follows the captions.
    EXPECT_EQ(rows[1].first(), "D29");
    EXPECT_EQ(rows.last().first(), " 合  计");
    // Every row read back is padded out to 20 fields.
    EXPECT_EQ(rows.first().size(), 20);
    EXPECT_EQ(PrintSource::printedColumns(rows), 2); // the empty third caption ends the columns
}

TEST_F(Source, PrintedColumnsStopAtTheFirstEmptyCaptionAndAtTwenty) {
    QStringList all;
    for (int i = 1; i <= 20; ++i)
        all << QString::number(i);
    QStringList gap = all;
    gap[5] = "";
    // The empty sixth caption, at index 5, ends the printed columns at 5.
    EXPECT_EQ(PrintSource::printedColumns({gap}), 5);
    EXPECT_EQ(PrintSource::printedColumns({all}), 20);
    EXPECT_EQ(PrintSource::printedColumns({}), 0);
}

TEST_F(Source, AFailedCopyLeavesReport1AsItWas) {
    const QString set = makeSet("a.mdb");
    nameCurrent({{"sjlj", set}});
    stageIn(set, {{"new"}});
    {
        SqliteFile report = SqliteFile::open(file("data/report.mdb"));
        sql::insertRow(report.db(), "report1", {{"1", "kept"}});
        // A trigger makes the copy fail after its delete.
        sql::exec(report.db(), "CREATE TRIGGER refuse BEFORE INSERT ON report1 BEGIN SELECT RAISE(ABORT, 'no'); END");
    }
    PrintSource source;
    EXPECT_THROW(source.open(), sql::Error);
    EXPECT_EQ(report1Firsts(), QStringList({"kept"}));
    EXPECT_EQ(source.takeCopied().value(0).value(0), "kept"); // the grid shows what report1 still holds
    EXPECT_EQ(source.loadedCount(), 0);
    // loadedCount is 0, so the staged "new" row stays in the set.
    source.deleteLoaded(); // nothing was loaded: nothing is deleted
    SqliteFile check = SqliteFile::open(set);
    EXPECT_EQ(firstFields(check.db(), "打印内容表"), QStringList({"new"}));
}

// The grid is filled from the rows the start wrote, not from report1 read again: they must be what report1 reads
// back, a NULL, an empty text and a value staged as a number included. Handed over once; after that, and after a
// failed copy, report1 is read.
TEST_F(Source, TheCopiedRowsAreReport1AsItReadsBack) {
    const QString set = makeSet("a.mdb");
    nameCurrent({{"sjlj", set}});
    stageIn(set, {{"单据编号", "金额", "备注"}, {"D1", "", "甲"}});
    {
        SqliteFile f = SqliteFile::open(set);
        // Adds a row holding a real, an integer and a NULL, to check how each is turned into text.
        sql::run(f.db(), "INSERT INTO 打印内容表 (\"1\", \"2\", \"3\") VALUES (?, ?, NULL)", {QVariant(12.5), 7});
    }
    PrintSource source;
    source.open();
    const QList<QStringList> copied = source.takeCopied();
    const QList<QStringList> read = source.report1();
    ASSERT_EQ(copied.size(), 3);
    EXPECT_EQ(copied, read);
    EXPECT_EQ(copied[2].mid(0, 3), (QStringList{"12.5", "7", ""}));
    EXPECT_TRUE(copied[2][2].isNull()); // NULL stays NULL, as report1() gives it
    // The staged empty text stays an empty string, not a null.
    EXPECT_FALSE(copied[1][1].isNull());
    {
        SqliteFile report = SqliteFile::open(file("data/report.mdb"));
        sql::exec(report.db(), "UPDATE report1 SET \"1\" = 'changed' WHERE \"1\" = 'D1'");
    }
    // Copied rows are handed over only once, so this second call reads report1 again and sees the
    // update.
    EXPECT_EQ(source.takeCopied().value(1).value(0), "changed");
}

TEST_F(Source, ClosingDeletesOnlyTheLoadedRows) {
    const QString set = makeSet("a.mdb");
    nameCurrent({{"sjlj", set}});
    stageIn(set, {{"a"}, {"b"}, {"c"}});
    PrintSource source;
    source.open();
    // A row staged after open was never loaded, so deleteLoaded must keep it.
    stageIn(set, {{"later"}});
    source.deleteLoaded();
    SqliteFile check = SqliteFile::open(set);
    EXPECT_EQ(firstFields(check.db(), "打印内容表"), QStringList({"later"}));
    SqliteFile report = SqliteFile::open(file("data/report.mdb"));
    EXPECT_EQ(firstFields(report.db(), "report1"), QStringList({"a", "b", "c"})); // report.mdb untouched
}

TEST_F(Source, AServerSetIsReadAndEmptiedOfItsLoadedRows) {
    // Runs only when a PostgreSQL server is available.
    SKIP_WITHOUT_PG(pg);
    testsupport::PgDatabase database(*pg, testsupport::uniqueDatabaseName("pm_source"));
    datagen::createSchema(database.db(), schema::Database::AccountSet);
    stage(database.db(), {{"服务器", "x"}, {"行"}});
    const QString server = QStringLiteral("%1:%2").arg(pg->socket).arg(pg->port);
    nameCurrent({{"sjlj", ""}, {"zjmc", server}, {"ztmc", database.name()}});
    {
        // Registers login fragments for the server in 系统路径表, keyed by zjmc; the failing server
        // case above had none.
        SqliteFile system = SqliteFile::open(file("data/KORVEX.mdb"));
        sql::insertRow(system.db(), "系统路径表",
                       {{"zjmc", server}, {"1", "persist security info=true;"}, {"2", "user id=" + pg->user + ";"}});
    }
    PrintSource source;
    ASSERT_NO_THROW(source.open());
    EXPECT_EQ(report1Firsts(), QStringList({"服务器", "行"}));
    EXPECT_EQ(source.takeCopied(), source.report1());
    stage(database.db(), {{"later"}});
    source.deleteLoaded();
    // Only the row staged after open remains on the server.
    EXPECT_EQ(firstFields(database.db(), "打印内容表"), QStringList({"later"}));
}
