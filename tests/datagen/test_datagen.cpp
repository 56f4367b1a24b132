/*
 * Checks the data files that datagen::buildShipped writes into a temporary program folder. It
 * confirms that each listed file exists and is non-empty, and that the system database holds the
 * seed administrator, rights, settings row, built-in set row and print map. It also checks that
 * the built-in set's demo stock agrees with its initial stock and that installMissing copies only
 * absent files. The folder is built once per suite and each test points paths at it, so every test
 * reads the same files, and writes such as the help.mdb insert land in that shared folder. The
 * last test runs the server script on PostgreSQL behind SKIP_WITHOUT_PG.
 */
#include "scripts/datagen/datagen.h"

#include "common/password.h"
#include "common/paths.h"
#include "common/printcatalogue.h"
#include "common/settings.h"
#include "common/sql.h"
#include "common/sqlitefile.h"

#include "tests/support/testsupport.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <gtest/gtest.h>

namespace {

// Builds the shipped files once for all tests of this file.
class Shipped : public ::testing::Test {
protected:
    // Building once per suite keeps generating every file out of each single test; the static
    // folder lives until TearDownTestSuite.
    static void SetUpTestSuite() {
        s_folder = new testsupport::ProgramFolder;
        datagen::buildShipped(s_folder->path());
    }
    // Resetting to nullptr returns the static to its starting value, so a repeated run of the
    // suite builds a fresh folder.
    static void TearDownTestSuite() {
        delete s_folder;
        s_folder = nullptr;
    }
    // paths holds global state, so each test points the program folder at the built files again
    // before it opens anything.
    void SetUp() override { paths::setProgramFolder(s_folder->path()); }
    static QString file(const QString& rel) { return s_folder->file(rel); }
    static testsupport::ProgramFolder* s_folder;
};
testsupport::ProgramFolder* Shipped::s_folder = nullptr;

// Wrapper over sql::scalar for count(*) statements; values bind to the statement's ? placeholders
// in order.
int count(const QSqlDatabase& db, const QString& statement, const QVariantList& values = {}) {
    return sql::scalar(db, statement, values).toInt();
}

// QFileInfo reports size 0 for a file that does not exist, so a missing file and an empty one both
// fail, and the relative path names which.
TEST_F(Shipped, AllFilesAreThere) {
    for (const QString& rel : datagen::shippedFiles())
        EXPECT_TRUE(QFileInfo(file(rel)).size() > 0) << rel.toStdString();
}

TEST_F(Shipped, SystemDatabaseHoldsTheSeeds) {
    SqliteFile f = SqliteFile::open(file("data/KORVEX.mdb"));
    const QSqlDatabase db = f.db();
    // The super administrator logs in with the initial password of the settings and holds every right.
    const QString stored = sql::scalar(db, "SELECT yhkl FROM 用户信息表 WHERE yhmc=?", {"超级管理员"}).toString();
    // The stored text is checked through verifyPassword rather than compared with the password,
    // and the second check shows a wrong password is refused.
    EXPECT_TRUE(password::verifyPassword(stored, settings::value("superadmin/initial_password")));
    EXPECT_FALSE(password::verifyPassword(stored, "0"));
    EXPECT_EQ(count(db, "SELECT count(*) FROM 用户信息表"), 1);
    QStringList keys;
    for (const QSqlRecord& r :
         sql::rows(db, "SELECT yhqx, pd FROM 用户权限表 WHERE yhmc=? ORDER BY seq", {"超级管理员"})) {
        keys << r.value(0).toString();
        EXPECT_EQ(r.value(1).toString(), "true");
    }
    // Keys n5 through n180 ordered by seq give 180 - 5 + 1 = 176 rows, each with pd the text true.
    EXPECT_EQ(keys.size(), 176);
    EXPECT_EQ(keys.first(), "n5");
    EXPECT_EQ(keys.last(), "n180");

    const auto settingsRow = sql::rows(db, "SELECT * FROM 系统信息表");
    // ASSERT stops the test here so first() is never called on an empty result.
    ASSERT_EQ(settingsRow.size(), 1);
    const std::pair<const char*, const char*> expected[] = {{"xsdcd", "0.00"}, {"sffs", "0"},  {"shf", "false"},
                                                            {"fkc", "false"},  {"hpcx", "bm"}, {"sfgz", "false"},
                                                            {"gzqx", "true"}};
    // Values are compared as text, so xsdcd has to come back as 0.00, not 0, and the flags as the
    // words true and false.
    for (const auto& [col, value] : expected)
        EXPECT_EQ(settingsRow.first().value(col).toString(), QLatin1String(value)) << col;

    // The built-in set's list row keeps the marker text.
    const auto list = sql::rows(db, "SELECT * FROM 帐套信息表");
    ASSERT_EQ(list.size(), 1);
    EXPECT_EQ(list.first().value("ztbh").toString(), "00");
    // bclj holds the marker from paths::builtinMarker instead of a file path, and kl and net are
    // empty text.
    EXPECT_EQ(list.first().value("bclj").toString(), paths::builtinMarker());
    EXPECT_EQ(list.first().value("kl").toString(), "");
    EXPECT_EQ(list.first().value("net").toString(), "");

    // Two print-map rows per printable list, as 默认值 would save them.
    EXPECT_EQ(count(db, "SELECT count(*) FROM 打印初始表"), 30);
    for (const printcat::PrintList& l : printcat::printLists()) {
        // Each list has a zw row of captions and a yw row of column names, found by the list's key
        // plus that suffix.
        const auto zw = sql::rows(db, "SELECT * FROM 打印初始表 WHERE dyll=?", {l.key + "zw"});
        const auto yw = sql::rows(db, "SELECT * FROM 打印初始表 WHERE dyll=?", {l.key + "yw"});
        ASSERT_EQ(zw.size(), 1) << l.key.toStdString();
        ASSERT_EQ(yw.size(), 1) << l.key.toStdString();
        const QStringList captions = printcat::defaultCaptionRow(l);
        const QStringList columns = printcat::defaultColumnRow(l);
        // Index 0 is skipped; entries 1 to n-1 sit in the columns named by those numbers, e.g.
        // with 5 captions columns 1 to 4 are compared.
        for (int i = 1; i < captions.size(); ++i) {
            EXPECT_EQ(zw.first().value(QString::number(i)).toString(), captions.at(i));
            EXPECT_EQ(yw.first().value(QString::number(i)).toString(), columns.at(i));
        }
        // The column named one past the last caption must be empty, so no caption is written
        // beyond the list.
        EXPECT_TRUE(zw.first().value(QString::number(captions.size())).toString().isEmpty());
    }
}

TEST_F(Shipped, BuiltinSetHasDemoContentWithStockMatchingTheInitialStock) {
    SqliteFile f = SqliteFile::open(file("resrore/vorda_soft 2000.mdb"));
    const QSqlDatabase db = f.db();
    EXPECT_EQ(count(db, "SELECT count(*) FROM 用户信息表 WHERE yhmc=?", {"超级管理员"}), 1);
    EXPECT_EQ(count(db, "SELECT count(*) FROM 仓库信息表"), 3);
    // At least 15 goods and two categories with bs 3, and some goods carry jjxx or a positive
    // jjsx.
    EXPECT_GE(count(db, "SELECT count(*) FROM 货品信息表"), 15);
    EXPECT_EQ(count(db, "SELECT count(*) FROM 货品类别表 WHERE bs='3'"), 2);
    EXPECT_GT(count(db, "SELECT count(*) FROM 货品信息表 WHERE jjxx IS NOT NULL OR jjsx > 0"), 0);
    EXPECT_EQ(count(db, "SELECT count(*) FROM 打印初始表"), 30);
    // Every stock row is exactly its initial stock: same keys, quantities and values.
    const QString mismatches = R"(
        SELECT count(*) FROM (
          SELECT ckmc, bm, sum(sl) sl, sum(je) je FROM csrk GROUP BY ckmc, bm) c
        FULL OUTER JOIN 库存信息表 k ON k.ckmc = c.ckmc AND k.bm = c.bm
        WHERE c.bm IS NULL OR k.bm IS NULL OR abs(c.sl - k.sl) > 1e-9 OR abs(c.je - k.je) > 1e-9
              OR abs(k.pjdj * k.sl - k.je) > 0.01)";
    // The outer join counts keys present on only one side, quantities or amounts differing from
    // the csrk sums by more than 1e-9, and rows whose pjdj times sl misses je by more than 0.01;
    // zero means csrk and stock agree row for row.
    EXPECT_EQ(count(db, mismatches), 0);
    EXPECT_GT(count(db, "SELECT count(*) FROM 库存信息表"), 10);
    // One unaudited goods-in document waits in the audit queue, its totals those of its lines.
    const auto queue = sql::rows(db, "SELECT * FROM 单据审核表");
    // ASSERT guards first() below; exactly one queued document is expected.
    ASSERT_EQ(queue.size(), 1);
    EXPECT_EQ(queue.first().value("djmc").toString(), "入库单据");
    EXPECT_EQ(queue.first().value("shbz").toString(), "未审核");
    const QString number = queue.first().value("djbh").toString();
    EXPECT_TRUE(number.startsWith("RKD-2026-"));
    const auto header = sql::rows(db, "SELECT * FROM 入库信息表 WHERE djbh=?", {number});
    ASSERT_EQ(header.size(), 1);
    EXPECT_EQ(header.first().value("shbz").toString(), "未审核");
    // The quantity total is compared exactly, while the amount total allows 1e-9 for rounding in
    // the summed amounts.
    EXPECT_DOUBLE_EQ(header.first().value("hjsl").toDouble(),
                     sql::scalar(db, "SELECT sum(sl) FROM 入库信息详表 WHERE djbh=?", {number}).toDouble());
    EXPECT_NEAR(header.first().value("hjje").toDouble(),
                sql::scalar(db, "SELECT sum(je) FROM 入库信息详表 WHERE djbh=?", {number}).toDouble(), 1e-9);
}

TEST_F(Shipped, ReportAndHelpDatabasesHoldTheirTables) {
    SqliteFile report = SqliteFile::open(file("data/report.mdb"));
    for (const char* t : {"report1", "report2", "report3"})
        EXPECT_EQ(count(report.db(), QStringLiteral("SELECT count(*) FROM %1").arg(t)), 0);
    SqliteFile help = SqliteFile::open(file("data/help.mdb"));
    // The insert shows help.mdb's 库存信息表 takes bm, sl and a bfrq timestamp; the row stays in the
    // shared folder.
    sql::insertRow(help.db(), "库存信息表", {{"bm", "1"}, {"sl", "3"}, {"bfrq", "2026-12-13 10:00:00"}});
    EXPECT_EQ(count(help.db(), "SELECT count(*) FROM 库存信息表"), 1);
}

TEST_F(Shipped, InstallCopiesOnlyWhatIsMissing) {
    testsupport::ProgramFolder target;
    paths::setProgramFolder(s_folder->path());
    // Into an empty target every shipped file is missing, so the returned list is as long as
    // shippedFiles().
    EXPECT_EQ(datagen::installMissing(s_folder->path(), target.path()).size(), datagen::shippedFiles().size());
    // A user's changed file survives the next build's install.
    {
        // The inner scope closes this handle before installMissing runs again.
        SqliteFile f = SqliteFile::open(target.file("data/KORVEX.mdb"));
        // A second set row makes the user's copy differ from the shipped file, which holds one.
        sql::insertRow(f.db(), "帐套信息表", {{"ztbh", "01"}});
    }
    // With nothing missing the install returns an empty list, and the count of 2 below shows the
    // changed file was not overwritten.
    EXPECT_TRUE(datagen::installMissing(s_folder->path(), target.path()).isEmpty());
    SqliteFile f = SqliteFile::open(target.file("data/KORVEX.mdb"));
    EXPECT_EQ(count(f.db(), "SELECT count(*) FROM 帐套信息表"), 2);
    // Removing one file makes the next install copy just that file, reported by its relative path.
    QFile::remove(target.file("data/help.mdb"));
    EXPECT_EQ(datagen::installMissing(s_folder->path(), target.path()), QStringList{"data/help.mdb"});
}

TEST_F(Shipped, ServerSetScriptRunsOnPostgres) {
    SKIP_WITHOUT_PG(server);
    testsupport::PgDatabase pg(*server, testsupport::uniqueDatabaseName("script"));
    QFile script(file("data/KELTRASQLB.ini"));
    ASSERT_TRUE(script.open(QIODevice::ReadOnly));
    QSqlQuery q(pg.db());
    // The whole script goes to a single exec as one text, and the driver's error text is printed
    // if it fails.
    ASSERT_TRUE(q.exec(QString::fromUtf8(script.readAll()))) << q.lastError().text().toStdString();
    EXPECT_EQ(count(pg.db(), "SELECT count(*) FROM 用户权限表 WHERE yhmc=? AND pd='true'", {"超级管理员"}), 176);
    EXPECT_EQ(count(pg.db(), "SELECT count(*) FROM 打印初始表"), 30);
    // The settings row is a template row that PLOVA copies from SysBase.mdb; the script leaves the table empty.
    EXPECT_EQ(count(pg.db(), "SELECT count(*) FROM 系统信息表"), 0);
    const QString stored = sql::scalar(pg.db(), "SELECT yhkl FROM 用户信息表 WHERE yhmc=?", {"超级管理员"}).toString();
    // The seed password is a literal here rather than the settings value used for the SQLite file.
    EXPECT_TRUE(password::verifyPassword(stored, "8888"));
    // The tables answer case-insensitively on the server too.
    EXPECT_EQ(count(pg.db(), "SELECT count(*) FROM 用户权限表 WHERE yhqx=?", {"N27"}), 1);
}

} // namespace
