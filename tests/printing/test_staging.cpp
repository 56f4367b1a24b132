/*
 * Drives PrintStaging against a seeded temporary account set and checks the rows it writes to
 * 打印内容表. The Staging fixture seeds goods-in, stocktake and partner rows, fills the caption and
 * field rows of 打印初始表 through setRow, loads the named query models the staging reads through
 * model, and reads the staged table back through staged. Each test builds a fresh fixture,
 * prepares columns and models, runs an action by name with the values a window would pass, then
 * compares the staged rows. The last test also writes the staged rows to a workbook and reads it
 * back, checking that each summed column adds up to its total row on paper and in the sheet.
 */
#include "printing/printstaging.h"
#include "printmanager/xlsxexport.h"

#include "common/exactsum.h"
#include "common/number.h"
#include "common/sql.h"
#include "tests/printmanager/xlsxread.h"
#include "tests/support/testsupport.h"

#include <QTemporaryDir>

#include <QSqlQuery>
#include <QSqlQueryModel>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <memory>

namespace {

using Rows = QList<QStringList>;

// A seeded set with a few documents, and the datasets the staging reads, each on its whole table.
class Staging {
public:
    Staging() {
        // Seeds two RKD-1 lines whose amounts add to 1000.25 + 234.25 = 1234.5, and the expected
        // rows of the table-driven cases are built from these values.
        const auto db = m_set.db();
        for (const auto& [je, bh] : {std::pair{1000.25, 1}, std::pair{234.25, 2}})
            sql::insertRow(db, "入库信息详表",
                           {{"djbh", "RKD-1"},
                            {"rdrq", "2026-03-01"},
                            {"ckmc", "一号库"},
                            {"jm", "螺丝"},
                            {"sl", 2.0},
                            {"dw", "个"},
                            {"jhdj", 1.5},
                            {"je", je},
                            {"bm", QString("000%1").arg(bh)}});
        // RKD-2 is a second document for loadDocument to select, so a run on RKD-1 must not pick
        // up its 99.
        sql::insertRow(db, "入库信息详表", {{"djbh", "RKD-2"}, {"jm", "别的单据"}, {"je", 99.0}});
        sql::insertRow(
            db, "盘点信息表",
            {{"pdhm", "PD-1"}, {"pdrq", "2026-03-02"}, {"je", 10.0}, {"sjje", 12.0}, {"syje", 2.0}, {"zzy", "张三"}});
        // tel is NULL so a case can check that NULL stages as an empty cell, and bh is numeric so
        // a number can be seen staged plainly as 7.
        sql::insertRow(db, "往来单位信息表", {{"dwjc", "甲公司"}, {"dwbh", "001"}, {"tel", QVariant()}, {"bh", 7}});
    }

    QSqlDatabase db() const { return m_set.db(); }

    // The goods-in lines of one document, as a document window loads them.
    void loadDocument(const QString& djbh) {
        // The query is prepared, bound and executed before it is moved into the model, so the
        // model holds the result set of one document only, sorted by bh.
        QSqlQuery q(db());
        q.prepare("SELECT * FROM 入库信息详表 WHERE djbh=? ORDER BY bh");
        q.addBindValue(djbh);
        q.exec();
        model("ADOhprk")->setQuery(std::move(q));
    }
    void loadTable(const QString& dataset, const QString& table) {
        // Every table loaded this way needs a seq column, since its rows are ordered by it.
        model(dataset)->setQuery(QStringLiteral("SELECT * FROM %1 ORDER BY seq").arg(table), db());
    }

    PrintStaging staging() {
        // The lambda captures this, so the returned PrintStaging reaches the fixture's models and
        // must not outlive the Staging; each call gives a new PrintStaging over the same database
        // and models.
        return PrintStaging(db(), [this](const QString& name) { return model(name); });
    }

    void setRow(const QString& dyll, const QStringList& cells) {
        QVariantMap values;
        // All twenty numbered columns are written, so cells past the given list are set to empty
        // and any older entry there is cleared; for example setRow("hprkyw", {"jm"}) leaves column
        // 1 as jm and columns 2 to 20 empty.
        for (int i = 0; i < 20; ++i)
            values.insert(QString::number(i + 1), i < cells.size() ? cells.at(i) : QString());
        sql::updateWhere(db(), "打印初始表", values, {{"dyll", dyll}});
    }

    // The staged rows in order, each cut after its last non-empty column.
    Rows staged() const {
        Rows rows;
        for (const QSqlRecord& r : sql::rows(db(), "SELECT * FROM 打印内容表 ORDER BY seq")) {
            QStringList cells;
            // Columns are named 1 to 20, the same names setRow writes to 打印初始表.
            for (int i = 1; i <= 20; ++i)
                cells << r.value(QString::number(i)).toString();
            // Only trailing empties are cut, so an empty cell inside a row stays, and a row with
            // no filled cell becomes an empty list, as the missing-rows case expects.
            while (!cells.isEmpty() && cells.last().isEmpty())
                cells.removeLast();
            rows << cells;
        }
        return rows;
    }

    QSqlQueryModel* model(const QString& name) {
        // operator[] inserts a null pointer for a new name, which is then filled, so each name
        // maps to one model that lives as long as the fixture and repeated calls return the same
        // pointer.
        auto& m = m_models[name];
        if (!m)
            m = std::make_unique<QSqlQueryModel>();
        return m.get();
    }

private:
    // Declared before m_models, so the models are destroyed before the account set.
    testsupport::TempAccountSet m_set{true};
    std::map<QString, std::unique_ptr<QSqlQueryModel>> m_models;
};

// One table-driven case: after prepare has set up the fixture, action and values go to
// PrintStaging::run and expected is compared with staged().
struct Case {
    const char* name;
    std::function<void(Staging&)> prepare; // columns and source rows
    const char* action;
    QStringList values;
    Rows expected;
};

TEST(PrintStagingRuns, CaptionRowDataRowsAndTotalRow) {
    const QString empty;
    const Case cases[] = {
        {"document total as a plain number in the je column",
         [](Staging& s) {
             // Both the caption row hprkzw and the field row hprkyw are set, so the first staged
             // row holds these captions and the total 1234.5 lands under 金额 in the je column.
             s.setRow("hprkzw", {"单据编号", "货品简名", "数量", "单价", "录单日期", "金额"});
             s.setRow("hprkyw", {"djbh", "jm", "sl", "jhdj", "rdrq", "je"});
             s.loadDocument("RKD-1");
         },
         "ActhprkExecute",
         {"RKD-1"},
         {{"单据编号", "货品简名", "数量", "单价", "录单日期", "金额"},
          {"RKD-1", "螺丝", "2", "1.5", "2026-03-01", "1000.25"},
          {"RKD-1", "螺丝", "2", "1.5", "2026-03-01", "234.25"},
          {" 合  计", "", "", "", "", "1234.5"}}},
        {"document without a je column: no total row",
         [](Staging& s) {
             // Only the field row is set, so the captions come from the seeded hprkzw row shown in
             // expected.
             s.setRow("hprkyw", {"jm"});
             s.loadDocument("RKD-1");
         },
         "ActhprkExecute",
         {"RKD-1"},
         {{"单据编号", "收货仓库", "货品简名", "数量", "单位", "货品单价", "金额"}, {"螺丝"}, {"螺丝"}}},
        {"total in column 1 replaces the label",
         [](Staging& s) {
             // With je in column 1 the sum takes the place of the 合计 label in the total row.
             s.setRow("hprkyw", {"je", "jm"});
             s.loadDocument("RKD-1");
         },
         "ActhprkExecute",
         {"RKD-1"},
         {{"单据编号", "收货仓库", "货品简名", "数量", "单位", "货品单价", "金额"},
          {"1000.25", "螺丝"},
          {"234.25", "螺丝"},
          {"1234.5"}}},
        {"list total is the sum of the rows staged, not a total the window kept from before, written to the places "
         "the list's amount column shows; a gap ends the columns",
         [](Staging& s) {
             // The empty third field ends the columns, so sl in the fourth is not staged; the rows
             // show 1000.25 and 234.25 while the total shows two places, 1234.50.
             s.setRow("hprkyw", {"jm", "je", "", "sl"});
             s.loadDocument("RKD-1");
         },
         "Acthprk1Execute",
         {"180030"},
         {{"单据编号", "收货仓库", "货品简名", "数量", "单位", "货品单价", "金额"},
          {"螺丝", "1000.25"},
          {"螺丝", "234.25"},
          {" 合  计", "1234.50"}}},
        {"stocktake totals in the je, sjje and syje columns, their rows written to the totals' places",
         [](Staging& s) {
             // The fields are out of caption order, so each total follows its column: syje in
             // column 2 gets 2.00, je 10.00, sjje 12.00, and zzy's place stays empty.
             s.setRow("pdcxyw", {"pdhm", "syje", "je", "zzy", "sjje"});
             s.loadTable("ADOpdcx", "盘点信息表");
         },
         "ActpdcxExecute",
         {"10.00", "12.00", "2.00"},
         {{"单据编号", "盘点日期", "帐面金额", "实际金额", "损溢金额", "操作员"},
          {"PD-1", "2.00", "10.00", "张三", "12.00"},
          {" 合  计", "2.00", "10.00", empty, "12.00"}}},
        {"stocktake without je: no total row",
         [](Staging& s) {
             // Without je no total row is staged, and sjje and syje show as plain numbers, 12 and
             // 2, not with two places.
             s.setRow("pdcxyw", {"pdhm", "sjje", "syje"});
             s.loadTable("ADOpdcx", "盘点信息表");
         },
         "ActpdcxExecute",
         {"10.00", "12.00", "2.00"},
         {{"单据编号", "盘点日期", "帐面金额", "实际金额", "损溢金额", "操作员"}, {"PD-1", "12", "2"}}},
        {"missing 打印初始表 rows: an empty caption row and empty data rows",
         [](Staging& s) {
             // Deleting every wldw row of 打印初始表 leaves no captions or fields, so both the caption
             // row and the one partner row stage empty.
             sql::exec(s.db(), "DELETE FROM 打印初始表 WHERE dyll LIKE 'wldw%'");
             s.loadTable("ADOgys", "往来单位信息表");
         },
         "ActwldwExecute",
         {},
         {{}, {}}},
        {"NULL stages as nothing, numbers plainly",
         [](Staging& s) {
             s.setRow("wldwyw", {"dwjc", "tel", "bh"});
             s.loadTable("ADOgys", "往来单位信息表");
         },
         "ActwldwExecute",
         {},
         {{"供应商简称", "供应商编号", "联系人", "手机", "电话", "地址", "E-MAIL"}, {"甲公司", "", "7"}}},
    };
    for (const Case& c : cases) {
        // Each case gets a fresh fixture, so seeded rows and 打印初始表 changes from one case never
        // reach the next, and SCOPED_TRACE tags any failure with the case name.
        SCOPED_TRACE(c.name);
        Staging s;
        c.prepare(s);
        // run gives false for an unknown action name, so ASSERT stops this case before the
        // comparison.
        ASSERT_TRUE(s.staging().run(c.action, c.values));
        EXPECT_EQ(s.staged(), c.expected);
    }
}

TEST(PrintStagingRuns, RunsPileUpInOrderAndTheLineQueryKeepsItsLines) {
    Staging s;
    s.setRow("hprkyw", {"jm", "je"});
    s.loadDocument("RKD-1");
    s.staging().ActhprkExecute("RKD-1");
    // After the run the model still holds both lines with the first amount first, so staging reads
    // the document's query without changing it.
    EXPECT_EQ(s.model("ADOhprk")->rowCount(), 2);
    EXPECT_EQ(s.model("ADOhprk")->record(0).value("je").toDouble(), 1000.25);
    s.loadDocument("RKD-2");
    s.staging().ActhprkExecute("RKD-2");
    const Rows rows = s.staged();
    // Runs append: four rows from RKD-1 (captions, two lines, total) and three from RKD-2 make
    // seven, with RKD-2's captions at index 4.
    ASSERT_EQ(rows.size(), 7);
    EXPECT_EQ(rows.at(3), (QStringList{" 合  计", "1234.5"}));
    EXPECT_EQ(rows.at(5), (QStringList{"别的单据", "99"}));
    EXPECT_EQ(rows.at(6), (QStringList{" 合  计", "99"}));
    // The ordering column rises with every row appended.
    const auto seqs = sql::rows(s.db(), "SELECT seq FROM 打印内容表 ORDER BY rowid");
    for (qsizetype i = 1; i < seqs.size(); ++i)
        EXPECT_GT(seqs.at(i).value(0).toLongLong(), seqs.at(i - 1).value(0).toLongLong());
}

TEST(PrintStagingRuns, AFieldTheSourceLacksLeavesTheTableUnchanged) {
    Staging s;
    s.loadDocument("RKD-1");
    // A first good run leaves a non-empty table to compare against after the failing run.
    s.staging().ActhprkExecute("RKD-1");
    const Rows before = s.staged();
    s.setRow("hprkyw", {"jm", "nosuchfield"});
    try {
        // The unknown field makes the run throw sql::Error naming it, and staged() afterwards
        // still equals before, so the failing run adds none of its rows.
        s.staging().ActhprkExecute("RKD-1");
        FAIL() << "no error";
    } catch (const sql::Error& e) {
        EXPECT_TRUE(e.text().contains("nosuchfield"));
    }
    EXPECT_EQ(s.staged(), before);
    // An unknown action name gives false rather than throwing.
    EXPECT_FALSE(s.staging().run("ActnothingExecute", {}));
    EXPECT_EQ(PrintStaging::actionNames().size(), 20);
}

TEST(PrintStagingRuns, SummaryGridsStageTheirOwnRows) {
    Staging s;
    // stageRows writes the given rows as they are, the empty one included, which staged() reads
    // back as an empty list.
    s.staging().stageRows({{"货品", "数量"}, {"螺丝", "3"}, {}, {"合计", "3"}});
    EXPECT_EQ(s.staged(), (Rows{{"货品", "数量"}, {"螺丝", "3"}, {}, {"合计", "3"}}));
}

} // namespace

namespace {

// The sum a spreadsheet shows of numeric cells: their doubles added, shown to fifteen significant digits.
QString spreadsheetSum(const QList<double>& cells) {
    // Plain double addition in list order, so any rounding in the running sum stays in the text
    // compared with the total cell.
    double sum = 0;
    for (double v : cells)
        sum += v;
    return num::plainNumber(sum);
}

} // namespace

// A staged page adds up: the figures of a column that carries a total are written to the places of that total, and
// the total row is the exact sum of the figures as written, so that the paper's rows and a spreadsheet's sum of the
// workbook the print manager writes from them give the total row. Amounts kept with more places than the window shows
// (half-cents) are where it mattered.
TEST(PrintStagingRuns, AStagedPageAddsUpOnPaperAndInItsWorkbook) {
    // Each entry gives raw amounts, the two-place figures the list shows for them and their total;
    // in two half-cents each 0.005 shows as 0.01 and the total is 0.02, the sum of the figures as
    // written, while the raw amounts add to 0.01.
    const struct {
        const char* what;
        QList<double> amounts;
        QStringList rows; // the list's amount column as staged
        QString total;
    } amounts[] = {
        {"half-cents to cents", {495.375, 149.6, 123.85}, {"495.38", "149.60", "123.85"}, "768.83"},
        {"one row", {1.005}, {"1.01"}, "1.01"},
        {"two half-cents", {0.005, 0.005}, {"0.01", "0.01"}, "0.02"},
    };
    // Every run is tried with every amounts entry, nine combinations, and summed holds the 0-based
    // staged columns whose rows must add to the total row.
    const struct {
        const char* what;
        const char* action;
        QStringList values;
        QList<int> summed; // the staged columns that carry a total
    } runs[] = {
        {"a list", "Acthprk1Execute", {}, {1}},
        {"a document", "ActhprkExecute", {"RKD-9"}, {1}},
        {"a stocktake", "ActhppdExecute", {}, {1, 2, 3}},
    };
    const QString column = "ABCDEFGHIJ";
    for (const auto& a : amounts)
        for (const auto& run : runs) {
            SCOPED_TRACE(std::string(a.what) + ", " + run.what);
            Staging s;
            // The seeded goods-in rows are removed so RKD-9's lines are the only amounts in play.
            sql::exec(s.db(), "DELETE FROM 入库信息详表");
            // What the windows pass: the exact sums to the amounts' places, as their status lines show them.
            num::ExactSum book, counted, difference;
            for (int i = 0; i < a.amounts.size(); ++i) {
                const double je = a.amounts.at(i);
                book.add(je);
                // For 495.375 this gives a counted 495.775 and a difference of 0.4, so all three
                // stocktake columns carry totals.
                counted.add(je + 0.4);
                difference.add(0.4);
                sql::insertRow(s.db(), "入库信息详表", {{"djbh", "RKD-9"}, {"jm", "螺丝"}, {"je", je}, {"bh", i + 1}});
                // A line counted 0.4 above its book where the book is a whole number of tenths.
                sql::insertRow(s.db(), "盘点信息详表",
                               {{"pdhm", "PD-9"}, {"jm", "螺丝"}, {"je", je}, {"sjje", je + 0.4}, {"syje", 0.4}});
            }
            s.setRow("hprkzw", {"货品简名", "金额"});
            s.setRow("hprkyw", {"jm", "je"});
            s.setRow("hppdzw", {"货品简名", "帐面金额", "实际金额", "损溢金额"});
            s.setRow("hppdyw", {"jm", "je", "sjje", "syje"});
            s.loadDocument("RKD-9");
            // The stocktake model reads 盘点信息详表 directly while loadDocument fills the document
            // model, so each action finds its source.
            s.model("ADOhppd")->setQuery("SELECT * FROM 盘点信息详表 WHERE pdhm='PD-9' ORDER BY bh", s.db());
            QStringList values = run.values;
            // Only the document run passes its own value; the list and stocktake runs get the
            // three exact sums as two-place text, and the test still expects each total row to be
            // the sum of the staged rows.
            if (values.isEmpty())
                values = QStringList{book.fixed(2), counted.fixed(2), difference.fixed(2)};
            ASSERT_TRUE(s.staging().run(run.action, values));
            const Rows staged = s.staged();
            ASSERT_EQ(staged.size(), a.amounts.size() + 2); // captions, rows, total
            const QStringList total = staged.last();
            // Only the list run's figures are checked against a.rows and a.total; the other runs
            // are checked by the sums below.
            if (QString(run.what) == "a list") {
                QStringList shown;
                for (int r = 1; r <= a.amounts.size(); ++r)
                    shown << staged.at(r).value(1);
                EXPECT_EQ(shown, a.rows);
                EXPECT_EQ(total.value(1), a.total);
            }

            // The paper: the rows as printed add up to the total row.
            for (int c : run.summed) {
                // Each row's text is added exactly and compared with the total's text exactly, so
                // two staged 0.01 figures must give a total of 0.02.
                num::ExactSum paper;
                for (int r = 1; r <= a.amounts.size(); ++r)
                    paper.add(QVariant(staged.at(r).value(c)));
                num::ExactSum printed;
                printed.add(QVariant(total.value(c)));
                EXPECT_EQ(paper.text(), printed.text()) << "column " << c;
            }

            // The workbook, read back: the spreadsheet's sum of the rows is the total row.
            QTemporaryDir folder;
            const xlsxread::Sheet sheet =
                xlsxread::readXlsx(qxprinter::XlsxExport::write(staged, "合计", folder.path()));
            for (int c : run.summed) {
                QList<double> cells;
                // Row 1 holds the captions, so data rows are sheet rows 2 to n+1 and the total row
                // is n+2; staged column c is letter column.at(c), so column 1 is B.
                for (int r = 2; r <= a.amounts.size() + 1; ++r) {
                    const QString cell = column.at(c) + QString::number(r);
                    // sheet.numbers must list the cell, so a figure written as text fails here
                    // instead of being read as a double.
                    ASSERT_TRUE(sheet.numbers.contains(cell)) << cell.toStdString();
                    cells << sheet.cells.value(cell).toDouble();
                }
                const QString totalCell = column.at(c) + QString::number(a.amounts.size() + 2);
                // Both sides go through plainNumber, so the sum of the read doubles and the total
                // cell are compared as the same kind of text.
                EXPECT_EQ(spreadsheetSum(cells), num::plainNumber(sheet.cells.value(totalCell).toDouble()))
                    << "column " << c;
            }
        }
}
