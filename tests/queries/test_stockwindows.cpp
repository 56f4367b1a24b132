/*
 * Drives the stock query windows through the main window's commands, with a pinned clock and an
 * administrator login, and reads the results back from grids, status labels, message texts and the
 * print staging table 打印内容表. The StockWindows fixture swaps the program launcher for a recorder,
 * so print runs are counted and nothing is started, and it undoes that and the clock in TearDown.
 * Its helpers look up named child controls, read grid rows as text, list a query window's rows by
 * making each one current, and read staged print rows. Rights are switched by updating rows of
 * 用户权限表, and one test swaps the print runners in queries to capture whole jobs.
 */
#include "masterdata/goodslistwindow.h"
#include "queries/recordquery.h"
#include "queries/stockalertwindow.h"
#include "queries/stockcorrectiondialog.h"
#include "queries/stockrecordswindow.h"
#include "queries/stocksummarywindow.h"
#include "queries/zerostockwindow.h"
#include "tests/support/korvexfixture.h"

#include "common/dates.h"
#include "common/paths.h"
#include "common/sql.h"
#include "common/sqlitefile.h"
#include "platform/launcher.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QSqlQueryModel>
#include <QStatusBar>
#include <QTableView>
#include <QToolButton>
#include <QTreeWidget>

namespace {

// The stock windows on the demo set, opened through the main window's commands.
class StockWindows : public KorvexFixture {
protected:
    // The base set-up runs first. The clock is pinned before the login and before any command
    // runs, so every date a window shows or stamps comes from it; the archive stamp and the record
    // window's start date below depend on this.
    void SetUp() override {
        KorvexFixture::SetUp();
        dates::Clock::set(QDateTime(QDate(2026, 12, 13), QTime(10, 0)));
        loginAsAdministrator();
        // The starter records each program it is asked to start and returns true in its place.
        // m_started is how SummaryByGoodsSumsAndPrints counts its one print run.
        launcher::setStarter([this](const launcher::Start& s) {
            m_started << s.program;
            return true;
        });
    }
    void TearDown() override {
        // Undone in reverse order of SetUp: the recorder and the pinned time are gone before the
        // base tear-down, so they do not outlive the test.
        launcher::setStarter({});
        dates::Clock::reset();
        KorvexFixture::TearDown();
    }
    QSqlDatabase db() const { return data()->conn(); }
    // Looks a child up by object name. A missing one fails the test with that name in the message
    // and comes back null, and callers use the result directly.
    template <class T = QWidget> T* control(QWidget* w, const char* name) const {
        T* c = w->findChild<T*>(QLatin1String(name));
        EXPECT_NE(c, nullptr) << name;
        return c;
    }
    // Reads one row across every column of the grid's model as display text, so values compare as
    // the grid formats them: 495.375 reads back as 495.38.
    QStringList gridRow(QTableView* grid, int row) const {
        QStringList out;
        for (int c = 0; c < grid->model()->columnCount(); ++c)
            out << grid->model()->index(row, c).data().toString();
        return out;
    }
    // Reads the staging table in seq order and keeps only the columns named 1 to 5 of each row, so
    // a staged row compares as a five-string list.
    QList<QStringList> staged() const {
        QList<QStringList> out;
        for (const QSqlRecord& r : sql::rows(db(), "select * from 打印内容表 order by seq")) {
            QStringList row;
            for (int c = 1; c <= 5; ++c)
                row << r.value(QString::number(c)).toString();
            out << row;
        }
        return out;
    }
    // Pictures of the windows for a look by eye: STOCK_GRAB names a folder.
    void grab(QWidget* w, const char* name) const {
        // An unset or empty variable writes nothing, so ordinary runs leave no files.
        const QString folder = qEnvironmentVariable("STOCK_GRAB");
        if (!folder.isEmpty())
            w->grab().save(folder + "/" + name + ".png");
    }
    QString status(QWidget* w) const { return control<QLabel>(w, "StatusPanel1")->text(); }
    // Lists one field per row by making each row current in turn and reading the current record,
    // so it leaves the last row selected. The field defaults to bm.
    QStringList listed(queries::QueryWindow* w, const char* field = "bm") const {
        QStringList out;
        for (int r = 0; r < w->rowCount(); ++r) {
            w->setCurrentRow(r);
            out << w->currentRecord().value(field).toString();
        }
        return out;
    }
    // These are the stock query window and the correction dialog as forms::get returns them.
    // Commands open them, so tests call these only after the opening command.
    Tform_kccx* stock() const { return forms::get<Tform_kccx>(); }
    Tform_pjdjxg* dialog() const { return forms::get<Tform_pjdjxg>(); }
    // Each program handed to the starter, in order.
    QStringList m_started;
};

// Stock keeps half-cents; its 金额 column shows the set's two places. The status line, the hidden total and the
// printed total row read the exact sum rounded once to those places: the 768.83 the rows shown add up to, not
// 768.825; the printed rows show those places too, so that the paper adds up.
TEST_F(StockWindows, TheStockTotalIsShownToThePlacesOfItsColumn) {
    // Only the three rows below stay in 总仓库, so the warehouse filter sees a known sum: 495.375 +
    // 149.6 + 123.85 = 768.825.
    sql::exec(db(), "DELETE FROM 库存信息表 WHERE ckmc='总仓库'");
    const std::pair<const char*, double> rows[] = {{"0001", 495.375}, {"0002", 149.6}, {"0003", 123.85}};
    for (const auto& [bm, je] : rows)
        sql::insertRow(db(), "库存信息表", {{"ckmc", "总仓库"}, {"bm", bm}, {"sl", 1.0}, {"pjdj", je}, {"je", je}});
    main()->runCommand("N47");
    Tform_kccx* w = stock();
    // Ticking CheckBox2 with the warehouse typed into ComboBox1 narrows the query to 总仓库 when
    // ToolButton12 runs it.
    control<QCheckBox>(w, "CheckBox2")->setChecked(true);
    control<QComboBox>(w, "ComboBox1")->setEditText("总仓库");
    w->ToolButton12Click();
    ASSERT_EQ(w->rowCount(), 3);
    auto* grid = control<QTableView>(w, "DBGrid1");
    // Each row's amount is rounded on its own: 495.375 shows as 495.38.
    EXPECT_EQ(gridRow(grid, 0).last(), "495.38");
    EXPECT_EQ(gridRow(grid, 1).last(), "149.60");
    // 768.825 is rounded once to 768.83, which is also 495.38 + 149.60 + 123.85.
    EXPECT_EQ(status(w), "3条记录,合计总金额768.83元,合计总数量3");
    EXPECT_EQ(w->valueTotal(), "768.83");

    // Emptied so that staged() sees only what N2Click writes.
    sql::exec(db(), "DELETE FROM 打印内容表");
    w->N2Click();
    // Five staged rows: one row ahead of the three data rows, which the offset below skips, and
    // the total row last.
    ASSERT_EQ(staged().size(), 5);
    QStringList total;
    QString column;
    // Scans the first twenty columns of the last staged row. It keeps each non-empty cell and the
    // column of the last one, which is the amount column read below.
    for (const QSqlRecord& r : sql::rows(db(), "select * from 打印内容表 order by seq desc limit 1"))
        for (int c = 1; c <= 20; ++c)
            if (const QString cell = r.value(QString::number(c)).toString(); !cell.isEmpty()) {
                total << cell;
                column = QString::number(c);
            }
    // The total row has only the label and the total filled in.
    EXPECT_EQ(total, (QStringList{" 合  计", "768.83"}));
    // The printed rows add up to it: written to its places, as the grid shows them.
    QStringList amounts;
    for (const QSqlRecord& r : sql::rows(db(), "select * from 打印内容表 order by seq limit 3 offset 1"))
        amounts << r.value(column).toString();
    EXPECT_EQ(amounts, (QStringList{"495.38", "149.60", "123.85"}));
}

TEST_F(StockWindows, StockQueryByCategoryTreeAndCostChange) {
    // N47 opens Tform_kccx as the stock query, with the edit button in its cost-change form.
    main()->runCommand("N47");
    Tform_kccx* w = stock();
    ASSERT_TRUE(w->isVisible());
    EXPECT_EQ(w->windowTitle(), "VordaKorvex3000标准版【库存查询】");
    EXPECT_EQ(control<QToolButton>(w, "ToolButton2")->text(), "改成本价&E");
    // Opening lists every row and counts exactly those: a print at once carries their total.
    EXPECT_EQ(w->rowCount(), 22);
    EXPECT_TRUE(status(w).startsWith("22条记录,合计总金额"));
    // valueTotal is the same figure as the status line, the text between 合计总金额 and 元.
    EXPECT_EQ(w->valueTotal(), status(w).section("合计总金额", 1).section("元", 0, 0));

    // ToolButton3 shows the category tree.
    w->ToolButton3Click();
    auto* tree = control<QTreeWidget>(w, "TreeView1");
    ASSERT_TRUE(tree->isVisible());
    // The 复印纸 category lies four levels down from the first top-level item.
    QTreeWidgetItem* paper = tree->topLevelItem(0)->child(0)->child(0)->child(0);
    ASSERT_EQ(paper->text(0), "复印纸");
    // Clicking a category ticks CheckBox6 and runs the query for it: one row of 600 worth
    // 11700.00.
    w->TreeView1Click(paper);
    EXPECT_TRUE(control<QCheckBox>(w, "CheckBox6")->isChecked());
    EXPECT_EQ(status(w), "1条记录,合计总金额11700.00元,合计总数量600");
    EXPECT_EQ(w->valueTotal(), "11700.00");
    grab(w, "kccx");

    // The root lifts the category again.
    w->TreeView1Click(tree->topLevelItem(0));
    EXPECT_FALSE(control<QCheckBox>(w, "CheckBox6")->isChecked());
    EXPECT_EQ(w->rowCount(), 22);

    w->TreeView1Click(paper);
    // The edit button opens the dialog in cost-change mode. Edit3 stays disabled and Edit4 carries
    // the current mean price, 11700 / 600 = 19.5. The stock window is disabled while the dialog is
    // open.
    w->ToolButton2Click();
    ASSERT_TRUE(dialog()->isVisible());
    EXPECT_EQ(dialog()->windowTitle(), "成本均价修改");
    EXPECT_FALSE(control<QLineEdit>(dialog(), "Edit3")->isEnabled());
    EXPECT_EQ(control<QLineEdit>(dialog(), "Edit4")->text(), "19.5");
    EXPECT_FALSE(w->isEnabled());
    grab(dialog(), "pjdjxg");
    // A mean price of 20 values the 600 at 12000.
    control<QLineEdit>(dialog(), "Edit4")->setText("20");
    // The scripted Ok answers the confirmation, and both the question and the success message are
    // recorded.
    m_boxes.clear();
    m_boxes.script(dialogs::Button::Ok);
    dialog()->BitBtn1Click();
    EXPECT_EQ(m_boxes.texts(), (QStringList{"你确定要更改当前的货品库存成本均价记录吗？", "成本均价修改成功。"}));
    // Saving closes the dialog, enables the stock window again and shows the new amount in its
    // current record.
    EXPECT_FALSE(dialog()->isVisible());
    EXPECT_TRUE(w->isEnabled());
    EXPECT_EQ(w->currentRecord().value("je").toDouble(), 12000);
    // kctjb records the change for 0001 as the difference, 12000 − 11700 = 300.
    EXPECT_EQ(sql::scalar(db(), "select je from kctjb where bm='0001'").toDouble(), 300);
}

TEST_F(StockWindows, CorrectionCommandWarnsAndOpensTheCorrectionDialog) {
    // N54 warns before it opens the same Tform_kccx under the correction title. There the edit
    // button opens the dialog with Edit3 enabled.
    main()->runCommand("N54");
    ASSERT_FALSE(m_boxes.texts().isEmpty());
    EXPECT_TRUE(m_boxes.texts().first().startsWith("注意，库存量校正"));
    Tform_kccx* w = stock();
    EXPECT_EQ(w->windowTitle(), "VordaKorvex3000标准版【库存量校正】");
    w->ToolButton2Click();
    EXPECT_EQ(dialog()->windowTitle(), "库存量校正");
    EXPECT_TRUE(control<QLineEdit>(dialog(), "Edit3")->isEnabled());

    // A refused right writes nothing.
    const QVariant before =
        sql::scalar(db(), "select sl from 库存信息表 where seq=?", {w->currentRecord().value("seq")});
    // The right is taken away after the dialog is open, so the save itself checks it.
    sql::exec(db(), "update 用户权限表 set pd='false' where yhqx='N54'");
    control<QLineEdit>(dialog(), "Edit3")->setText("4");
    m_boxes.clear();
    m_boxes.script(dialogs::Button::Ok);
    dialog()->BitBtn1Click();
    // The refusal is the last message. The dialog stays open and the quantity in 库存信息表 is
    // unchanged.
    EXPECT_EQ(m_boxes.texts().last(), "你未被授权使用此功能！");
    EXPECT_TRUE(dialog()->isVisible());
    EXPECT_EQ(sql::scalar(db(), "select sl from 库存信息表 where seq=?", {w->currentRecord().value("seq")}), before);
    // BitBtn2 leaves the dialog without saving and enables the stock window again.
    dialog()->BitBtn2Click();
    EXPECT_TRUE(w->isEnabled());
}

TEST_F(StockWindows, PastedLimitThatIsNoNumberIsRefused) {
    main()->runCommand("N47");
    Tform_kccx* w = stock();
    // SpeedButton3 reaches the amount limit. CheckBox15 turns the limit on, with Edit5 as its
    // value.
    w->SpeedButton3Click();
    control<QCheckBox>(w, "CheckBox15")->setChecked(true);
    auto* value = control<QLineEdit>(w, "Edit5");
    value->setValidator(nullptr); // a paste is not filtered by the keys
    // Text that is not a number is refused with a message before any query runs, so the list keeps
    // its 22 rows.
    value->setText("1000 or 1=1");
    m_boxes.clear();
    w->ToolButton12Click();
    EXPECT_EQ(m_boxes.texts(), QStringList{"请录入正确的数字！"});
    EXPECT_EQ(w->rowCount(), 22);
    // A plain number lists the rows whose je is strictly above it, in bm order, as the query below
    // gives them.
    value->setText("1000");
    w->ToolButton12Click();
    QStringList expected;
    for (const QSqlRecord& r : sql::rows(db(), "select bm from 库存信息表 where je>1000 order by bm"))
        expected << r.value(0).toString();
    // At least two matches keep the comparison from passing on a near-empty list.
    ASSERT_GT(expected.size(), 1);
    EXPECT_EQ(listed(w), expected);
}

TEST_F(StockWindows, SummaryOpensTheStockRowsBehindIt) {
    // N91 opens the summary Tform_kchz. The warehouse and goods-code filters are set, and
    // ToolButton1 runs it.
    main()->runCommand("N91");
    auto* summary = forms::get<Tform_kchz>();
    control<QCheckBox>(summary, "CheckBox4")->setChecked(true);
    control<QComboBox>(summary, "ComboBox3")->setCurrentText("五金仓库");
    control<QCheckBox>(summary, "CheckBox7")->setChecked(true);
    control<QLineEdit>(summary, "Edit3")->setText("0014");
    summary->ToolButton1Click();
    // SpeedButton6 opens the stock rows behind the summary in Tform_kccx under its own title. It
    // carries the code into CheckBox1 and Edit1 and the warehouse into ComboBox1, and the summary
    // stays enabled.
    summary->SpeedButton6Click();
    Tform_kccx* w = stock();
    ASSERT_TRUE(w->isVisible());
    EXPECT_EQ(w->windowTitle(), "库存汇总--库存明细查询");
    EXPECT_TRUE(control<QCheckBox>(w, "CheckBox1")->isChecked());
    EXPECT_EQ(control<QLineEdit>(w, "Edit1")->text(), "0014");
    EXPECT_EQ(control<QComboBox>(w, "ComboBox1")->currentText(), "五金仓库");
    EXPECT_EQ(listed(w, "ckmc"), QStringList{"五金仓库"});
    EXPECT_TRUE(summary->isEnabled());
    // Never opened from the menu: the edit button starts in the cost change.
    EXPECT_EQ(w->editMode(), queries::StockCorrection::Mode::CostChange);
}

TEST_F(StockWindows, FromTheSummaryTheEditButtonFollowsTheOperatorsRights) {
    // Each case gives the N47 and N54 rights and the mode the edit button must take. The mode is
    // Correction only with N54 and without N47, and CostChange in the other three cases.
    const struct {
        bool query, correction;
        queries::StockCorrection::Mode mode;
    } cases[] = {
        {true, true, queries::StockCorrection::Mode::CostChange},
        {false, true, queries::StockCorrection::Mode::Correction},
        {true, false, queries::StockCorrection::Mode::CostChange},
        {false, false, queries::StockCorrection::Mode::CostChange},
    };
    for (const auto& c : cases) {
        // to_string of a bool reads 1 or 0, so the trace names a case as, for example, 01.
        SCOPED_TRACE(std::to_string(c.query) + std::to_string(c.correction));
        // The correction command was the last to open the stock window.
        sql::exec(db(), "update 用户权限表 set pd='true' where yhqx in ('N47', 'N54')");
        // Both rights are granted here so that N54 can open the window. The case's own rights are
        // set only after the window is closed.
        main()->runCommand("N54");
        stock()->close();
        sql::exec(db(), "update 用户权限表 set pd=? where yhqx='N47'", {c.query ? "true" : "false"});
        sql::exec(db(), "update 用户权限表 set pd=? where yhqx='N54'", {c.correction ? "true" : "false"});
        // Opened from the summary, the window takes its mode from the rights now in force, not
        // from the N54 opening just before.
        main()->runCommand("N91");
        auto* summary = forms::get<Tform_kchz>();
        summary->SpeedButton6Click();
        ASSERT_TRUE(stock()->isVisible());
        EXPECT_EQ(stock()->editMode(), c.mode);
        // The button text follows the mode.
        EXPECT_EQ(control<QToolButton>(stock(), "ToolButton2")->text(),
                  c.mode == queries::StockCorrection::Mode::Correction ? "库存校正&E" : "改成本价&E");
        // Both windows are closed so that the next case starts from the menu again.
        stock()->close();
        summary->close();
    }
}

TEST_F(StockWindows, RecordQueries) {
    // Two kctjb rows a day apart: 0001 on the first day of the period the window starts with, and
    // 0003 one day before it.
    sql::exec(db(), "delete from kctjb");
    sql::insertRow(
        db(), "kctjb",
        {{"bm", "0001"}, {"ckmc", "总仓库"}, {"rdrq", "2026-11-13"}, {"tjje", 10}, {"thje", 30}, {"je", 20}});
    sql::insertRow(db(), "kctjb",
                   {{"bm", "0003"}, {"ckmc", "总仓库"}, {"rdrq", "2026-11-12"}, {"tjje", 1}, {"thje", 2}, {"je", 1}});
    main()->runCommand("N52");
    auto* w = forms::get<Tform_kctjb>();
    ASSERT_TRUE(w->isVisible());
    // CheckBox3 is hidden here but shown in the Tform_csrkcx window below.
    EXPECT_FALSE(control<QCheckBox>(w, "CheckBox3")->isVisible());
    // The date picker starts thirty days before the pinned clock.
    EXPECT_EQ(control<QDateEdit>(w, "DateTimePicker1")->date(), QDate(2026, 11, 13));
    // Opening lists both rows whatever their date. The status sums them: 10 + 1 = 11 before, 30 +
    // 2 = 32 after, and 20 + 1 = 21 difference.
    EXPECT_EQ(w->rowCount(), 2);
    EXPECT_EQ(status(w), "2条记录,合计调价前总金额11元,合计调价后总金额32元,合计总调价总差额21元");
    m_boxes.clear();
    // ToolButton12 with no field ticked only asks for one.
    w->ToolButton12Click();
    EXPECT_EQ(m_boxes.texts(), QStringList{"请选择要查询的字段。（注：在要选择的字段前打√）！"});
    // Ticking the period runs the query at once: the last 30 days, today included.
    control<QCheckBox>(w, "CheckBox5")->click();
    // Only 0001 lies in the period, so the sums become 10, 30 and 20.
    EXPECT_EQ(listed(w), QStringList{"0001"});
    EXPECT_EQ(status(w), "1条记录,合计调价前总金额10元,合计调价后总金额30元,合计调价总差额20元");
    grab(w, "kctjb");

    // The price window's picker also fills the stock window's code.
    w->SButtonClick();
    auto* goods = forms::get<Tform_hpzl>();
    EXPECT_EQ(goods->windowTitle(), "库存查询-选择货品");
    goods->setCurrentRow(0);
    goods->pickCurrent();
    EXPECT_EQ(control<QLineEdit>(w, "Edit1")->text(), "0001");
    EXPECT_EQ(control<QLineEdit>(stock(), "Edit1")->text(), "0001");

    w->ToolButton11Click();
    // After ToolButton11, N109 opens Tform_csrkcx, whose status carries an amount total.
    main()->runCommand("N109");
    auto* initial = forms::get<Tform_csrkcx>();
    ASSERT_TRUE(initial->isVisible());
    EXPECT_TRUE(control<QCheckBox>(initial, "CheckBox3")->isVisible());
    EXPECT_TRUE(status(initial).contains("条记录,合计总金额"));
    grab(initial, "csrkcx");
}

TEST_F(StockWindows, AlertWindowBuildsItsTableOnOpening) {
    // The alert table is emptied first, so any rows after opening show that opening rebuilds it.
    sql::exec(db(), "delete from 警戒线信息表");
    main()->runCommand("N49");
    auto* w = forms::get<Tform_kcjjx>();
    ASSERT_TRUE(w->isVisible());
    const qint64 alerts = sql::scalar(db(), "select count(*) from 警戒线信息表").toLongLong();
    EXPECT_GT(alerts, 0);
    // The window lists every row of the rebuilt table, and its status gives only the count.
    EXPECT_EQ(w->rowCount(), alerts);
    EXPECT_EQ(status(w), QString::number(alerts) + "条记录。");
    grab(w, "kcjjx");
    // A warehouse that does not exist yields no rows and a zero count.
    control<QCheckBox>(w, "CheckBox2")->setChecked(true);
    control<QComboBox>(w, "ComboBox1")->setCurrentText("没有此仓库");
    w->ToolButton12Click();
    EXPECT_EQ(w->rowCount(), 0);
    EXPECT_EQ(status(w), "0条记录。");
}

TEST_F(StockWindows, ZeroStockDeleteAllArchivesFirst) {
    // Two goods are brought to zero quantity and amount, and the zero-stock list shows exactly
    // these.
    sql::exec(db(), "update 库存信息表 set sl=0, je=0 where bm in ('0003','0004')");
    // balance counts every stock row before the delete.
    const int balance = sql::scalar(db(), "select count(*) from 库存信息表").toInt();
    main()->runCommand("N50");
    auto* w = forms::get<Tform_lkccx>();
    ASSERT_TRUE(w->isVisible());
    EXPECT_EQ(status(w), "2条记录。");
    grab(w, "lkccx");
    m_boxes.clear();
    m_boxes.script(dialogs::Button::Ok);
    // ToolButton3 asks once and, answered Ok, deletes the listed rows.
    w->ToolButton3Click();
    EXPECT_EQ(m_boxes.texts(), QStringList{"你确定要删除所有零库存记录？"});
    EXPECT_EQ(w->rowCount(), 0);
    EXPECT_EQ(sql::scalar(db(), "select count(*) from 库存信息表").toInt(), balance - 2);
    // The help database holds all balance rows, the two deleted ones included: they are copied
    // before the delete and stamped in bfrq with the pinned clock.
    SqliteFile help = SqliteFile::open(paths::helpDatabase());
    EXPECT_EQ(sql::scalar(help.db(), "select count(*) from 库存信息表").toInt(), balance);
    EXPECT_EQ(sql::scalar(help.db(), "select min(bfrq) from 库存信息表").toString(), "2026-12-13 10:00:00");

    // Its print carries an empty total.
    stock()->setValueTotal("123");
    // The value set first shows that the zero-stock print clears the stock window's total instead
    // of leaving the old one.
    w->ToolButton13Click();
    EXPECT_EQ(stock()->valueTotal(), "");
}

TEST_F(StockWindows, SummaryByGoodsSumsAndPrints) {
    main()->runCommand("N91");
    auto* w = forms::get<Tform_kchz>();
    ASSERT_TRUE(w->isVisible());
    // The main window is disabled while the summary is open, and ToolButton11 enables it again.
    EXPECT_FALSE(main()->isEnabled());
    auto* grid = control<QTableView>(w, "StringGrid1");
    EXPECT_EQ(grid->model()->headerData(0, Qt::Horizontal).toString(), "商品编码");
    EXPECT_EQ(grid->columnWidth(0), 140);

    control<QCheckBox>(w, "CheckBox4")->setChecked(true);
    control<QComboBox>(w, "ComboBox3")->setCurrentText("总仓库");
    w->ToolButton1Click();
    // Nine goods rows for 总仓库, an empty spacer and the 合计 row.
    ASSERT_EQ(grid->model()->rowCount(), 9 + 2);
    EXPECT_EQ(gridRow(grid, 0).mid(0, 4), (QStringList{"0001", "A4复印纸", "包", "600"}));
    EXPECT_EQ(gridRow(grid, 10).first(), "合计");
    EXPECT_EQ(gridRow(grid, 9), (QStringList{"", "", "", "", ""}));

    grab(w, "kchz");
    // ToolButton10 stages the captions, the eleven grid rows and one more row, then starts one
    // program through the recording starter.
    w->ToolButton10Click();
    const QList<QStringList> rows = staged();
    ASSERT_EQ(rows.size(), 1 + 11 + 1);
    EXPECT_EQ(rows.first(), (QStringList{"商品编码", "商品名称", "单位", "数量", "金额"}));
    // Index 11 is the 合计 row, because the captions take index 0.
    EXPECT_EQ(rows.at(11).first(), "合计");
    EXPECT_EQ(m_started.size(), 1);

    w->ToolButton11Click();
    EXPECT_TRUE(main()->isEnabled());
}

TEST_F(StockWindows, EmptySummaryByWarehousePrintsCaptionsAndOneEmptyRow) {
    // N92 opens the same Tform_kchz summed by warehouse, with warehouse captions.
    main()->runCommand("N92");
    auto* w = forms::get<Tform_kchz>();
    EXPECT_EQ(control<QTableView>(w, "StringGrid1")->model()->headerData(1, Qt::Horizontal).toString(), "仓库地址");
    control<QCheckBox>(w, "CheckBox7")->setChecked(true);
    control<QLineEdit>(w, "Edit3")->setText("没有此货品");
    w->ToolButton1Click();
    EXPECT_EQ(control<QTableView>(w, "StringGrid1")->model()->rowCount(), 0);
    // An empty grid still prints: the five captions and one row of empty cells.
    w->ToolButton10Click();
    EXPECT_EQ(staged(),
              (QList<QStringList>{{"仓库名称", "仓库地址", "仓库备注", "数量", "金额"}, {"", "", "", "", ""}}));
}

TEST_F(StockWindows, SummaryGoodsPickerNeedsTheGoodsRight) {
    main()->runCommand("N91");
    auto* w = forms::get<Tform_kchz>();
    // SButton opens the goods picker titled for the summary and disables the summary until
    // something is picked.
    w->SButtonClick();
    auto* goods = forms::get<Tform_hpzl>();
    ASSERT_TRUE(goods->isVisible());
    EXPECT_EQ(goods->windowTitle(), "库存汇总-选择货品");
    EXPECT_FALSE(w->isEnabled());
    goods->setCurrentRow(2);
    const QString code = goods->currentRecord().value("bm").toString();
    // Picking copies the current row's bm into Edit3 and enables the summary again.
    goods->pickCurrent();
    EXPECT_EQ(control<QLineEdit>(w, "Edit3")->text(), code);
    EXPECT_TRUE(w->isEnabled());

    // Without the right the refusal is all that happens.
    sql::exec(db(), "update 用户权限表 set pd='false' where yhqx='N27'");
    m_boxes.clear();
    w->SButtonClick();
    EXPECT_FALSE(goods->isVisible());
    EXPECT_EQ(m_boxes.texts(), QStringList{"你未被授权使用此功能！"});
    EXPECT_TRUE(w->isEnabled());
}

} // namespace

namespace {

TEST_F(StockWindows, ZeroStockDeletesWithoutTheArchiveAndSaysNothing) {
    // Without the help database the zero-stock delete still runs: one confirmation, no other
    // message, and no help file appears.
    QFile::remove(paths::helpDatabase());
    sql::exec(db(), "update 库存信息表 set sl=0 where bm='0003'");
    main()->runCommand("N50");
    auto* w = forms::get<Tform_lkccx>();
    m_boxes.clear();
    m_boxes.script(dialogs::Button::Ok);
    w->ToolButton3Click();
    EXPECT_EQ(m_boxes.texts(), QStringList{"你确定要删除所有零库存记录？"});
    EXPECT_EQ(sql::scalar(db(), "select count(*) from 库存信息表 where bm='0003'").toInt(), 0);
    EXPECT_FALSE(QFile::exists(paths::helpDatabase()));
}

} // namespace

namespace {

TEST_F(StockWindows, PrintsHandTheListAndItsTotalToThePrintingSide) {
    // Both print runners are swapped for recorders, so each job is captured instead of printed.
    QList<queries::PrintJob> staged, reports;
    queries::setStagingRunner([&](const queries::PrintJob& j) { staged << j; });
    queries::setStandardReportRunner([&](const queries::PrintJob& j) { reports << j; });
    main()->runCommand("N47");
    Tform_kccx* w = stock();
    w->N2Click(); // right after opening: the total of the rows on screen
    ASSERT_EQ(staged.size(), 1);
    // N2Click hands over the staging action, the dataset and the window's total as the job's only
    // total.
    EXPECT_EQ(staged.first().stagingAction, "ActkccxExecute");
    EXPECT_EQ(staged.first().dataset, "ADOkccx");
    EXPECT_EQ(staged.first().totals, QStringList{w->valueTotal()});
    EXPECT_FALSE(w->valueTotal().isEmpty());
    // N1Click goes to the standard report runner with the rekccx report.
    w->N1Click();
    ASSERT_EQ(reports.size(), 1);
    EXPECT_EQ(reports.first().report, "rekccx");

    // An empty list prints nothing and says so.
    control<QCheckBox>(w, "CheckBox1")->setChecked(true);
    control<QLineEdit>(w, "Edit1")->setText("没有");
    // A code that matches nothing empties the list first.
    w->ToolButton12Click();
    m_boxes.clear();
    w->N1Click();
    w->N2Click();
    // N1Click and N2Click each refuse with their own message, and no job is staged.
    EXPECT_EQ(m_boxes.texts(), (QStringList{"对不起，暂时没有记录可以打印！", "对不起，现在没有记录可以打印！"}));
    EXPECT_EQ(staged.size(), 1);

    w->ToolButton11Click();
    // One zero-stock row gives Tform_lkccx something to print. Its staged job carries a single
    // null total.
    sql::exec(db(), "update 库存信息表 set sl=0 where bm='0003'");
    main()->runCommand("N50");
    forms::get<Tform_lkccx>()->N2Click();
    ASSERT_EQ(staged.size(), 2);
    EXPECT_EQ(staged.last().totals, QStringList{QString()});
    // The runners are put back so that later tests print through the defaults.
    queries::setStagingRunner({});
    queries::setStandardReportRunner({});
}

} // namespace
