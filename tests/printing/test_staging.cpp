#include "printing/printstaging.h"

#include "common/sql.h"
#include "tests/support/testsupport.h"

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
        sql::insertRow(db, "入库信息详表", {{"djbh", "RKD-2"}, {"jm", "别的单据"}, {"je", 99.0}});
        sql::insertRow(
            db, "盘点信息表",
            {{"pdhm", "PD-1"}, {"pdrq", "2026-03-02"}, {"je", 10.0}, {"sjje", 12.0}, {"syje", 2.0}, {"zzy", "张三"}});
        sql::insertRow(db, "往来单位信息表", {{"dwjc", "甲公司"}, {"dwbh", "001"}, {"tel", QVariant()}, {"bh", 7}});
    }

    QSqlDatabase db() const { return m_set.db(); }

    // The goods-in lines of one document, as a document window loads them.
    void loadDocument(const QString& djbh) {
        QSqlQuery q(db());
        q.prepare("SELECT * FROM 入库信息详表 WHERE djbh=? ORDER BY bh");
        q.addBindValue(djbh);
        q.exec();
        model("ADOhprk")->setQuery(std::move(q));
    }
    void loadTable(const QString& dataset, const QString& table) {
        model(dataset)->setQuery(QStringLiteral("SELECT * FROM %1 ORDER BY seq").arg(table), db());
    }

    PrintStaging staging() {
        return PrintStaging(db(), [this](const QString& name) { return model(name); });
    }

    void setRow(const QString& dyll, const QStringList& cells) {
        QVariantMap values;
        for (int i = 0; i < 20; ++i)
            values.insert(QString::number(i + 1), i < cells.size() ? cells.at(i) : QString());
        sql::updateWhere(db(), "打印初始表", values, {{"dyll", dyll}});
    }

    // The staged rows in order, each cut after its last non-empty column.
    Rows staged() const {
        Rows rows;
        for (const QSqlRecord& r : sql::rows(db(), "SELECT * FROM 打印内容表 ORDER BY seq")) {
            QStringList cells;
            for (int i = 1; i <= 20; ++i)
                cells << r.value(QString::number(i)).toString();
            while (!cells.isEmpty() && cells.last().isEmpty())
                cells.removeLast();
            rows << cells;
        }
        return rows;
    }

    QSqlQueryModel* model(const QString& name) {
        auto& m = m_models[name];
        if (!m)
            m = std::make_unique<QSqlQueryModel>();
        return m.get();
    }

private:
    testsupport::TempAccountSet m_set{true};
    std::map<QString, std::unique_ptr<QSqlQueryModel>> m_models;
};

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
             s.setRow("hprkyw", {"jm"});
             s.loadDocument("RKD-1");
         },
         "ActhprkExecute",
         {"RKD-1"},
         {{"单据编号", "收货仓库", "货品简名", "数量", "单位", "货品单价", "金额"}, {"螺丝"}, {"螺丝"}}},
        {"total in column 1 replaces the label",
         [](Staging& s) {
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
             s.setRow("hprkyw", {"jm", "je", "", "sl"});
             s.loadDocument("RKD-1");
         },
         "Acthprk1Execute",
         {"180030"},
         {{"单据编号", "收货仓库", "货品简名", "数量", "单位", "货品单价", "金额"},
          {"螺丝", "1000.25"},
          {"螺丝", "234.25"},
          {" 合  计", "1234.50"}}},
        {"stocktake totals in the je, sjje and syje columns",
         [](Staging& s) {
             s.setRow("pdcxyw", {"pdhm", "syje", "je", "zzy", "sjje"});
             s.loadTable("ADOpdcx", "盘点信息表");
         },
         "ActpdcxExecute",
         {"10.00", "12.00", "2.00"},
         {{"单据编号", "盘点日期", "帐面金额", "实际金额", "损溢金额", "操作员"},
          {"PD-1", "2", "10", "张三", "12"},
          {" 合  计", "2.00", "10.00", empty, "12.00"}}},
        {"stocktake without je: no total row",
         [](Staging& s) {
             s.setRow("pdcxyw", {"pdhm", "sjje", "syje"});
             s.loadTable("ADOpdcx", "盘点信息表");
         },
         "ActpdcxExecute",
         {"10.00", "12.00", "2.00"},
         {{"单据编号", "盘点日期", "帐面金额", "实际金额", "损溢金额", "操作员"}, {"PD-1", "12", "2"}}},
        {"missing 打印初始表 rows: an empty caption row and empty data rows",
         [](Staging& s) {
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
        SCOPED_TRACE(c.name);
        Staging s;
        c.prepare(s);
        ASSERT_TRUE(s.staging().run(c.action, c.values));
        EXPECT_EQ(s.staged(), c.expected);
    }
}

TEST(PrintStagingRuns, RunsPileUpInOrderAndTheLineQueryKeepsItsLines) {
    Staging s;
    s.setRow("hprkyw", {"jm", "je"});
    s.loadDocument("RKD-1");
    s.staging().ActhprkExecute("RKD-1");
    EXPECT_EQ(s.model("ADOhprk")->rowCount(), 2);
    EXPECT_EQ(s.model("ADOhprk")->record(0).value("je").toDouble(), 1000.25);
    s.loadDocument("RKD-2");
    s.staging().ActhprkExecute("RKD-2");
    const Rows rows = s.staged();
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
    s.staging().ActhprkExecute("RKD-1");
    const Rows before = s.staged();
    s.setRow("hprkyw", {"jm", "nosuchfield"});
    try {
        s.staging().ActhprkExecute("RKD-1");
        FAIL() << "no error";
    } catch (const sql::Error& e) {
        EXPECT_TRUE(e.text().contains("nosuchfield"));
    }
    EXPECT_EQ(s.staged(), before);
    EXPECT_FALSE(s.staging().run("ActnothingExecute", {}));
    EXPECT_EQ(PrintStaging::actionNames().size(), 20);
}

TEST(PrintStagingRuns, SummaryGridsStageTheirOwnRows) {
    Staging s;
    s.staging().stageRows({{"货品", "数量"}, {"螺丝", "3"}, {}, {"合计", "3"}});
    EXPECT_EQ(s.staged(), (Rows{{"货品", "数量"}, {"螺丝", "3"}, {}, {"合计", "3"}}));
}

} // namespace
