/*
 * Checks the assembly module's maintenance work against a scratch sc_model.mdb: the document query
 * with its totals and criteria, deleting a document, moving one set's rows to another set name,
 * how that move handles pending records and a posting lock on a test server, the grid-row setting,
 * and module backup and restore. Each fixture seeds its rows with plain SQL inserts and reads the
 * results back with counts, so a test depends only on what its own SetUp wrote. Failures are
 * forced with SQLite triggers that RAISE(ABORT). This shows that an interrupted operation leaves
 * the tables as they were.
 */
#include "zelmarfixture.h"

#include "assembly/documentquery.h"
#include "assembly/gridrows.h"
#include "assembly/modulebackup.h"
#include "assembly/scmodelschema.h"
#include "assembly/settransfer.h"

#include "common/dates.h"
#include "common/dberror.h"
#include "common/settings.h"
#include "common/stocksteps.h"
#include "tests/support/otherprogram.h"

#include <QDir>
#include <QFile>

namespace {

using namespace zelmar;

// Documents of two sets in sc_model.mdb: setA has ZZD-1 (2026-11-01), ZZD-2 (2026-11-15) and ZZD-3 (2026-12-01);
// setB has ZZD-4.
class Maintenance : public ZelmarTest {
protected:
    // Seeds three setA documents and one setB document, each with quantity, amount and
    // loss-or-gain. It then adds detail lines: two for ZZD-1 and one for ZZD-4, so deletes can be
    // checked per document and across sets.
    void SetUp() override {
        ZelmarTest::SetUp();
        addDoc("ZZD-1", "setA", "2026-11-01", "仓库A", "仓库B", 2, 60, 10);
        addDoc("ZZD-2", "setA", "2026-11-15", "仓库A", "仓库C", 1, 30.5, -2.25);
        // The quote in this warehouse name is there for the criteria case that must match it
        // literally.
        addDoc("ZZD-3", "setA", "2026-12-01", "O'Neil", "仓库B", 3, 90, 0);
        addDoc("ZZD-4", "setB", "2026-11-15", "仓库A", "仓库B", 5, 100, 5);
        addLine("ZZD-1", "setA");
        addLine("ZZD-1", "setA");
        addLine("ZZD-4", "setB");
    }
    // All eight values are bound as parameters, so names containing quotes are stored exactly as
    // typed.
    void addDoc(const QString& zzbh, const QString& set, const QString& date, const QString& out, const QString& in,
                double sl, double je, double syje) {
        sql::exec(sc(), "INSERT INTO sczzd (zzbh, ztmc, zzrq, chck, shck, zzsl, zzje, syje) VALUES (?,?,?,?,?,?,?,?)",
                  {zzbh, set, date, out, in, sl, je, syje});
    }
    // Every detail line has the same goods code and quantity 1; only the document number and set
    // vary.
    void addLine(const QString& zzbh, const QString& set) {
        sql::exec(sc(), "INSERT INTO sczzd_xx (zzbh, ztmc, bm, sl) VALUES (?, ?, 'P1', 1)", {zzbh, set});
    }
    // A fresh query is built on each call and scoped to one set; the default is setA, so setB's
    // ZZD-4 stays out unless asked for.
    DocumentQuery query(const QString& set = "setA") { return DocumentQuery(DocKind::assembly(), sc(), set); }
    // Lists document numbers in the order the result returns them, which is the order the list
    // comparisons check.
    static QStringList numbers(const QueryResult& r) {
        QStringList out;
        for (const QueryRow& row : r.rows)
            out << row.zzbh;
        return out;
    }
};

TEST_F(Maintenance, TotalsAndListsPerSetInBothTextForms) {
    // Worked totals for setA: count 3, quantity 2+1+3 = 6, amount 60+30.5+90 = 180.5, loss or gain
    // 10-2.25+0 = 7.75.
    const QueryResult all = query().refresh();
    EXPECT_EQ(numbers(all), (QStringList{"ZZD-1", "ZZD-2", "ZZD-3"}));
    EXPECT_EQ(all.totals, "3条记录,合计总组装数6,合计总组装金额180.5元,合计总损溢金额7.75元");
    // The date range keeps only ZZD-1 and ZZD-2: quantity 2+1 = 3, amount 60+30.5 = 90.5, loss or
    // gain 10-2.25 = 7.75.
    QueryCriteria c;
    c.byDate = true;
    c.from = QDate(2026, 11, 1);
    c.to = QDate(2026, 11, 30);
    EXPECT_EQ(query().find(c).totals, "2条记录,合计总组装数3,合计总组装金额90.5元,合计总溢金额7.75元");
    // A set with no rows still gets a totals text, with every figure at zero.
    EXPECT_EQ(query("empty").refresh().totals, "0条记录,合计总组装数0,合计总组装金额0元,合计总损溢金额0元");
    // The dismantling kind reads its own tables, which hold nothing for setA here, and its totals
    // text uses its own wording.
    const QueryResult dis = DocumentQuery(DocKind::dismantling(), sc(), "setA").refresh();
    EXPECT_EQ(dis.totals, "0条记录,合计总拆卸数0,合计总拆卸金额0元,合计总损溢金额0元");
}

TEST_F(Maintenance, CriteriaPiecesAloneAndCombined) {
    // Each case gives the criteria in field order: number flag and text, outgoing warehouse flag
    // and text, incoming warehouse flag and text, then date flag, from and to.
    const auto day = [](int m, int d) { return QDate(2026, m, d); };
    const struct {
        QueryCriteria c;
        QStringList expected;
    } cases[] = {
        {{false, "", false, "", false, "", true, day(11, 1), day(11, 15)}, {"ZZD-1", "ZZD-2"}}, // both ends inclusive
        {{false, "", false, "", false, "", true, day(11, 2), day(11, 14)}, {}},
        {{false, "", false, "", false, "", true, day(12, 1), day(11, 1)}, {}}, // a reversed range
        {{true, "ZZD-2", false, "", false, "", false, {}, {}}, {"ZZD-2"}},
        {{true, "", false, "", false, "", false, {}, {}}, {"ZZD-1", "ZZD-2", "ZZD-3"}}, // ticked but empty
        {{false, "", true, "仓库A", false, "", false, {}, {}}, {"ZZD-1", "ZZD-2"}},
        {{false, "", false, "", true, "仓库B", false, {}, {}}, {"ZZD-1", "ZZD-3"}},
        {{false, "", true, "仓库A", true, "仓库B", true, day(10, 1), day(12, 31)}, {"ZZD-1"}},
        {{false, "", true, "O'Neil", false, "", false, {}, {}}, {"ZZD-3"}}, // quotes match literally
        {{true, "ZZD-1' OR '1'='1", false, "", false, "", false, {}, {}}, {}},
        {{true, "ZZD-4", false, "", false, "", false, {}, {}}, {}}, // another set's document
    };
    // The counter labels a failing case in the test output.
    int i = 0;
    for (const auto& c : cases)
        EXPECT_EQ(numbers(query().find(c.c)), c.expected) << "case " << i++;
}

TEST_F(Maintenance, DeleteRemovesLinesAndHeaderTogether) {
    // By the refresh order, row 0 is ZZD-1, the document with two detail lines.
    QueryResult all = query().refresh();
    query().remove(all.rows.at(0));
    EXPECT_EQ(numbers(query().refresh()), (QStringList{"ZZD-2", "ZZD-3"}));
    // Both ZZD-1 lines went with their header, and only ZZD-4's line in setB remains.
    EXPECT_EQ(count(sc(), "SELECT count(*) FROM sczzd_xx WHERE zzbh = 'ZZD-1'"), 0);
    EXPECT_EQ(count(sc(), "SELECT count(*) FROM sczzd_xx"), 1);

    // This trigger aborts every header delete. The detail line added to ZZD-2 must survive the
    // refused delete, so lines and header are removed in one transaction.
    sql::exec(sc(), "CREATE TRIGGER keep BEFORE DELETE ON sczzd BEGIN SELECT RAISE(ABORT, 'locked'); END");
    addLine("ZZD-2", "setA");
    EXPECT_THROW(query().remove(query().refresh().rows.at(0)), sql::Error);
    EXPECT_EQ(count(sc(), "SELECT count(*) FROM sczzd_xx WHERE zzbh = 'ZZD-2'"), 1) << "nothing deleted";
}

TEST_F(Maintenance, TransferMovesOnlyTheSixTables) {
    // One setA row goes into each further table, plus a rights row in yhqxb that must not move.
    sql::exec(sc(), "INSERT INTO sc_model (ztmc, zzbm) VALUES ('setA', 'M1')");
    sql::exec(sc(), "INSERT INTO sc_pl (ztmc, zzbm) VALUES ('setA', 'M1')");
    sql::exec(sc(), "INSERT INTO sccxd (zzbh, ztmc) VALUES ('CXD-1', 'setA')");
    sql::exec(sc(), "INSERT INTO sccxd_xx (zzbh, ztmc) VALUES ('CXD-1', 'setA')");
    sql::exec(sc(), "INSERT INTO yhqxb (yhmc, ztmc, yhqx, pd) VALUES ('张三', 'setA', 'n1', 'true')");
    SetTransfer t(sc());
    // Equal names are refused before emptiness is checked: two empty names get the "same name"
    // text, not an "empty" one.
    EXPECT_EQ(SetTransfer::refusal("a", "a"), QString("转出帐套名称和转入帐套名称不可以相同！"));
    EXPECT_EQ(SetTransfer::refusal("", "b"), QString("转出帐套名称不可以为空！"));
    EXPECT_EQ(SetTransfer::refusal("a", ""), QString("转入帐套名称不可以为空！"));
    EXPECT_EQ(SetTransfer::refusal("", ""), QString("转出帐套名称和转入帐套名称不可以相同！"));

    // A forced failure moves nothing.
    sql::exec(sc(), "CREATE TRIGGER stop BEFORE UPDATE ON sccxd_xx BEGIN SELECT RAISE(ABORT, 'full'); END");
    // The trigger aborts the transfer while it updates the dismantling lines. setA still holds all
    // three documents, so the header table's changes were rolled back too.
    EXPECT_THROW(t.transfer("setA", "setB"), sql::Error);
    EXPECT_EQ(count(sc(), "SELECT count(*) FROM sczzd WHERE ztmc = 'setA'"), 3);
    sql::exec(sc(), "DROP TRIGGER stop");

    // setB already has ZZD-4, so after the move it holds 3 + 1 = 4 documents.
    t.transfer("setA", "setB"); // merges into a name with rows
    // No table in the transfer's own list of moved tables keeps a setA row.
    for (const QString& table : SetTransfer::movedTables())
        EXPECT_EQ(count(sc(), QStringLiteral("SELECT count(*) FROM %1 WHERE ztmc = 'setA'").arg(table)), 0) << s(table);
    EXPECT_EQ(count(sc(), "SELECT count(*) FROM sczzd WHERE ztmc = 'setB'"), 4);
    EXPECT_EQ(count(sc(), "SELECT count(*) FROM yhqxb WHERE ztmc = 'setA'"), 1) << "rights stay";
}

// Documents of two sets in sc_model.mdb, as Maintenance has them, with the server set that stands for setA's server.
class TransferMaintenance : public ZelmarServerTest {
protected:
    // Skips when no test server is available; otherwise it prepares the pending table and seeds
    // two setA documents and one setB document.
    void SetUp() override {
        ZelmarServerTest::SetUp();
        if (IsSkipped())
            return;
        ScModelSchema::preparePendingTable(sc());
        for (const auto& [zzbh, set] : {std::pair{"ZZD-1", "setA"}, {"ZZD-2", "setA"}, {"ZZD-4", "setB"}})
            sql::exec(sc(), "INSERT INTO sczzd (zzbh, ztmc) VALUES (?, ?)", {zzbh, set});
    }
    // 帐套转换 reaching setA's server (the test set).
    void transfer(const QString& from, const QString& to) {
        // The lambda gives the transfer the test server's database as setA's server connection.
        SetTransfer(sc()).transfer(from, to, [this] { return m_set->db(); });
    }
};

// The pending records of the moved documents move with them, those that name their set and the older ones that name
// it only through their document; another set's stay. Records no server can answer for are carried as they are.
TEST_F(TransferMaintenance, TransferCarriesThePendingRecordsOfItsDocuments) {
    // A setA dismantling document, so a kind-1 record without a set has a document to follow.
    sql::exec(sc(), "INSERT INTO sccxd (zzbh, ztmc) VALUES ('CXD-1', 'setA')");
    // Each record gives kind, document number, stored set (null for older records) and the set
    // expected afterwards. ZZD-9 belongs to no document here and keeps setC. Kind 1 with ZZD-3
    // matches no dismantling document and stays without a set.
    const struct {
        int kind;
        const char* zzbh;
        QVariant ztmc;
        const char* after;
    } records[] = {{0, "ZZD-1", "setA", "setB"},
                   {0, "ZZD-2", QVariant(), "setB"},
                   {1, "CXD-1", QVariant(), "setB"},
                   {0, "ZZD-4", "setB", "setB"},
                   {0, "ZZD-9", "setC", "setC"},
                   {1, "ZZD-3", QVariant(), ""}}; // a dismantling record does not follow an assembly's number
    // Every record gets txid 1; only kind, number and set vary.
    for (const auto& r : records)
        sql::exec(sc(), "INSERT INTO pending_saves (kind, zzbh, txid, ztmc) VALUES (?, ?, 1, ?)",
                  {r.kind, r.zzbh, r.ztmc});
    transfer("setA", "setB");
    // coalesce turns a set that is still null into an empty string, so it can be compared with the
    // expected "".
    for (const auto& r : records)
        EXPECT_EQ(sql::scalar(sc(), "SELECT coalesce(ztmc, '') FROM pending_saves WHERE zzbh = ? AND kind = ?",
                              {r.zzbh, r.kind})
                      .toString(),
                  r.after)
            << r.zzbh;
    // Each moved document names the set whose stock holds its movement.
    EXPECT_EQ(count(sc(), "SELECT count(*) FROM sczzd WHERE ztmc = 'setB' AND origin = 'setA'"), 2);
    // ZZD-4 already belonged to setB and has no origin.
    EXPECT_EQ(count(sc(), "SELECT count(*) FROM sczzd WHERE ztmc = 'setB' AND origin IS NULL"), 1);
}

// While a save of the set stands between its two commits (here: a session holding the set's posting lock, as a save
// does), a transfer of the set waits the lock timeout, then refuses as busy and moves nothing.
TEST_F(TransferMaintenance, ATransferOfASetWithASaveInFlightRefusesAsBusy) {
    // A setA pending record that must still be there after the refusal.
    sql::exec(sc(), "INSERT INTO pending_saves (kind, zzbh, txid, ztmc) VALUES (0, 'ZZD-1', 1, 'setA')");
    // A one-second lock timeout keeps the wait before the refusal short.
    settings::setValue("server/lock_timeout_seconds", "1");
    {
        // The set's database through a connection of its own.
        QSqlDatabase saving = QSqlDatabase::cloneDatabase(m_set->db(), "saving-clerk");
        // The cloned connection opens its own session, begins a transaction and takes the posting
        // lock. All of this stays held until the block ends.
        ASSERT_TRUE(saving.open());
        sql::Transaction save(saving);
        stock::lockForPosting(saving);
        try {
            transfer("setA", "setB");
            ADD_FAILURE() << "the transfer went through";
        } catch (const Failure& e) {
            EXPECT_EQ(e.text(), "帐套【setA】正有单据在保存，请稍后再转换！");
        }
    }
    // The named connection is removed only after the block, once the clone has gone out of scope.
    QSqlDatabase::removeDatabase("saving-clerk");
    // Both setA documents and the setA pending record are still in place, so nothing moved.
    EXPECT_EQ(count(sc(), "SELECT count(*) FROM sczzd WHERE ztmc = 'setA'"), 2);
    EXPECT_EQ(count(sc(), "SELECT count(*) FROM pending_saves WHERE ztmc = 'setA'"), 1);
}

TEST_F(Maintenance, GridRowsInput) {
    // Refusals come in order: empty; then not an integer (a decimal, an exponent or a value too
    // large all count); then below 15. Spaces around a valid number are accepted.
    const struct {
        const char* typed;
        const char* refusal;
    } cases[] = {{"", "配料单表格行数不可为空！"},
                 {"abc", "配料单表格行数必须为整数！"},
                 {"15.0", "配料单表格行数必须为整数！"},
                 {"1e3", "配料单表格行数必须为整数！"},
                 {"14", "配料单表格行数不得小于15！"},
                 {"-20", "配料单表格行数不得小于15！"},
                 {"15", nullptr},
                 {" 40 ", nullptr},
                 {"99999999999", "配料单表格行数必须为整数！"}};
    for (const auto& c : cases) {
        const auto r = gridRowsRefusal(c.typed);
        if (c.refusal)
            EXPECT_EQ(r, QString::fromUtf8(c.refusal)) << c.typed;
        else
            EXPECT_FALSE(r.has_value()) << c.typed;
    }
    // A fresh register has no stored value, so rowsOr returns the fallback it is given.
    GridRows rows(sc());
    EXPECT_FALSE(rows.value().has_value());
    EXPECT_EQ(rows.rowsOr(13), 13);
    // Setting twice keeps a single row in sys that holds the last value.
    rows.set(20);
    rows.set(25);
    EXPECT_EQ(rows.value(), 25);
    EXPECT_EQ(count(sc(), "SELECT count(*) FROM sys"), 1);
}

TEST_F(Maintenance, BackupIsAWholeDatabaseAndTheRegisterHoldsOneRow) {
    // The fixed clock sets the backup date written to the register.
    dates::Clock::set(QDateTime(QDate(2026, 12, 13), QTime(9, 0)));
    const QString folder = file("备份/深层");
    ModuleBackup b(sc());
    int progressCalls = 0;
    // The progress callback gets two 64-bit counts; the test only checks that it is called.
    b.backup(folder, "周一", [&](qint64, qint64) { ++progressCalls; });
    EXPECT_GT(progressCalls, 0);
    {
        // The copy opens as a database holding every document and line of both sets: 4 headers and
        // 3 lines.
        SqliteFile copy = SqliteFile::open(folder + "/周一.scBF");
        EXPECT_EQ(count(copy.db(), "SELECT count(*) FROM sczzd"), 4);
        EXPECT_EQ(count(copy.db(), "SELECT count(*) FROM sczzd_xx"), 3);
    }
    // A second backup replaces the register's one row, so latest describes the second backup.
    b.backup(folder, "周二");
    const auto latest = b.latest();
    ASSERT_TRUE(latest);
    EXPECT_EQ(latest->bfmc, "周二");
    EXPECT_EQ(latest->bflj, folder + "/周二.scBF");
    EXPECT_EQ(latest->bfrq, "2026-12-13");
    EXPECT_EQ(count(sc(), "SELECT count(*) FROM sjbf"), 1);

    const auto exists = ModuleBackup::check(folder, "周一");
    ASSERT_TRUE(exists);
    EXPECT_EQ(exists->text, folder + "路径下【周一】备份数据已经存在，请更改保存路径或更改备份名称!");
    // A name containing a slash or a parent reference is refused by check. backup itself throws on
    // such a name and writes nothing outside the folder.
    for (const char* bad : {"../逃出", "a/b", ".."})
        EXPECT_TRUE(ModuleBackup::check(folder, bad).has_value()) << bad;
    EXPECT_THROW(b.backup(folder, "../逃出"), Failure);
    EXPECT_FALSE(QFile::exists(file("备份/逃出.scBF")));
    EXPECT_EQ(ModuleBackup::check(folder, "")->text, "备份名称不能为空");
    EXPECT_EQ(ModuleBackup::check("", "x")->text, "请选择备份数据要保存的路径");
    // Puts the real clock back so later tests see the current time.
    dates::Clock::reset();
}

TEST_F(Maintenance, RestoreReplacesTheDataOrLeavesTheLiveFileUsable) {
    const QString folder = file("bak");
    ModuleBackup(sc()).backup(folder, "b1");
    // Deleting every document before the restore makes the restored count visible; the live file
    // is closed first.
    sql::exec(sc(), "DELETE FROM sczzd");
    m_sc.close();

    // Restore takes only the backup path and runs while the live connection is closed.
    ModuleBackup::restore(folder + "/b1.scBF");
    m_sc = SqliteFile::open(file("sc_model.mdb"));
    EXPECT_EQ(count(sc(), "SELECT count(*) FROM sczzd"), 4);
    m_sc.close();

    // A file of 4096 'x' bytes with an upper-case extension, and then a path that does not exist,
    // must both make restore throw.
    QFile junk(folder + "/junk.SCBF");
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write(QByteArray(4096, 'x'));
    junk.close();
    EXPECT_ANY_THROW(ModuleBackup::restore(folder + "/junk.SCBF"));
    EXPECT_ANY_THROW(ModuleBackup::restore(folder + "/missing.scBF"));
    m_sc = SqliteFile::open(file("sc_model.mdb"));
    EXPECT_EQ(count(sc(), "SELECT count(*) FROM sczzd"), 4) << "the live file stays unchanged and usable";
    // No temporary or pending file is left in the test folder after the failed restores.
    EXPECT_EQ(QDir(file("")).entryList({"*.tmp*", "*pending*"}, QDir::Files).size(), 0);
}

// Restoring sc_model.mdb while another ZELMAR has it open and keeps saving: the restore waits the busy timeout and
// stops with the busy text; the file keeps every save, and the backup file is only read.
TEST_F(Maintenance, ARestoreIsRefusedWhileAnotherProgramSaves) {
    const QString folder = file("bak");
    ModuleBackup(sc()).backup(folder, "b1");
    QFile backupFile(folder + "/b1.scBF");
    ASSERT_TRUE(backupFile.open(QIODevice::ReadOnly));
    // The backup's bytes are saved so the end of the test can show that restore only read that
    // file.
    const QByteArray backupBytes = backupFile.readAll();
    backupFile.close();
    // ZZD-4 is deleted, so a restore that went through would bring it back.
    sql::exec(sc(), "DELETE FROM sczzd WHERE zzbh='ZZD-4'");

    // A 300 ms busy timeout keeps the refusal quick; it is set back to 10000 once the refusal is
    // seen.
    SqliteFile::setBusyTimeout(300);
    // The clerk keeps the live file open and keeps saving rows into sczzd, keyed by zzbh.
    testsupport::SavingClerk clerk(file("sc_model.mdb"), "sczzd", "zzbh");
    try {
        ModuleBackup::restore(folder + "/b1.scBF");
        ADD_FAILURE() << "restored while another program has the file open";
    } catch (const filecopy::Error& e) {
        // The refusal uses the shared text for a busy cause.
        EXPECT_EQ(e.text(), dberror::causeText(sql::Error::Cause::Busy));
    }
    SqliteFile::setBusyTimeout(10000);
    // Once the clerk has finished, the live file must pass integrity_check, still lack ZZD-4 and
    // keep every one of the clerk's saves.
    clerk.restoreReturned();
    EXPECT_EQ(sql::scalar(sc(), "PRAGMA integrity_check").toString(), "ok");
    EXPECT_EQ(count(sc(), "SELECT count(*) FROM sczzd WHERE zzbh='ZZD-4'"), 0);
    clerk.expectEverySaveKept(sc());
    ASSERT_TRUE(backupFile.open(QIODevice::ReadOnly));
    EXPECT_EQ(backupFile.readAll(), backupBytes);
}

} // namespace
