/*
 * Tests the goods-out ranking, period summary, goods-flow ledger and business-history windows,
 * each opened through a main-window command. They run against a demo set plus two audited
 * goods-out lines dated 2026-12-10: 0001 (2 pieces, 60) and 0003 (30 pieces, 45). The fixture pins
 * the clock, so every default range runs from 2026-11-13 to 2026-12-13. It also replaces the
 * launcher so that printing records a program name instead of starting one. The helpers find named
 * controls, read grid columns, and read the rows a print stages in 打印内容表.
 */
#include "documents/goodsinwindow.h"
#include "masterdata/goodslistwindow.h"
#include "queries/businesshistorywindow.h"
#include "queries/goodsflowwindow.h"
#include "queries/periodsummarywindow.h"
#include "queries/salesrankingwindow.h"
#include "queries/summarywindow.h"
#include "tests/support/korvexfixture.h"
#include "tests/support/printrecorder.h"

#include "common/dates.h"
#include "common/sql.h"
#include "platform/launcher.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTableView>
#include <QTest>
#include <QToolButton>

namespace {

// The four summaries on the demo set, opened through the main window's commands; lines written directly.
class SummaryWindows : public KorvexFixture {
protected:
    // The base set-up runs first so that db() and the logged-in main window exist before the rows
    // below are written.
    void SetUp() override {
        KorvexFixture::SetUp();
        // The windows default their "from" date to one month before this clock, so the tests can
        // expect 2026-11-13 and 2026-12-13 literally.
        dates::Clock::set(QDateTime(QDate(2026, 12, 13), QTime(10, 0)));
        loginAsAdministrator();
        // Each print preview would start an outside program; here the starter only records its
        // name and reports success, so tests count m_started.
        launcher::setStarter([this](const launcher::Start& s) {
            m_started << s.program;
            return true;
        });
        // Writes one audited detail line of 总仓库 on 2026-12-10, inside the default range, for the
        // given document, goods code, quantity and amount.
        const auto out = [&](const char* djbh, const char* bm, double sl, double je) {
            sql::insertRow(db(), "出库信息详表",
                           {{"djbh", djbh},
                            {"rdrq", "2026-12-10"},
                            {"bm", bm},
                            {"sl", sl},
                            {"je", je},
                            {"ckmc", "总仓库"},
                            {"shbz", "已审核"},
                            {"dwjc", "客户"},
                            {"jsr", "张三"}});
        };
        // By amount 0001 (60) ranks above 0003 (45); by quantity 0003 (30) ranks above 0001 (2),
        // so each sort order gives a different first line.
        out("CK901", "0001", 2, 60);
        out("CK902", "0003", 30, 45);
        // Only CK901 gets a header row; its hjje of 105 is the sum of both detail amounts, 60 +
        // 45.
        sql::insertRow(db(), "出库信息表",
                       {{"djbh", "CK901"},
                        {"rdrq", "2026-12-10"},
                        {"hjje", 105},
                        {"djlx", "销售出库"},
                        {"dwjc", "客户"},
                        {"shbz", "已审核"},
                        {"ckmc", "总仓库"}});
        // Clears the print staging table so that staged() sees only the rows the test itself
        // prints.
        sql::exec(db(), "delete from 打印内容表");
    }
    void TearDown() override {
        // The starter and clock are global, so they are put back before the base tear-down to keep
        // them from leaking into later tests.
        launcher::setStarter({});
        dates::Clock::reset();
        KorvexFixture::TearDown();
    }
    QSqlDatabase db() const { return data()->conn(); }
    // A missing child is reported with its name as a non-fatal failure, and the null pointer is
    // still returned to the caller.
    template <class T = QWidget> T* control(QWidget* w, const char* name) const {
        T* c = w->findChild<T*>(QLatin1String(name));
        EXPECT_NE(c, nullptr) << name;
        return c;
    }
    // Reads column c of StringGrid1 row by row, in model order, as displayed text; blank separator
    // rows come back as empty strings.
    QStringList column(QWidget* w, int c) const {
        const QAbstractItemModel* grid = control<QTableView>(w, "StringGrid1")->model();
        QStringList out;
        for (int r = 0; r < grid->rowCount(); ++r)
            out << grid->index(r, c).data().toString();
        return out;
    }
    // Staged rows come back in seq order; field "1" through field "columns" are read, and any
    // other field in the record is ignored.
    QList<QStringList> staged(int columns) const {
        QList<QStringList> out;
        for (const QSqlRecord& r : sql::rows(db(), "select * from 打印内容表 order by seq")) {
            QStringList row;
            for (int c = 1; c <= columns; ++c)
                row << r.value(QString::number(c)).toString();
            out << row;
        }
        return out;
    }
    void grab(QWidget* w, const char* name) const {
        // Screenshots are saved only when SUMMARY_GRAB names a folder; otherwise grab does
        // nothing.
        const QString folder = qEnvironmentVariable("SUMMARY_GRAB");
        if (!folder.isEmpty())
            w->grab().save(folder + "/" + name + ".png");
    }
    // Names of the programs the launcher was asked to start, one per print preview.
    QStringList m_started;
};

// The audit state and the sort direction are two choices: 已审核 and 降序 at first, and ticking one leaves the other.
TEST_F(SummaryWindows, RankingAuditStateAndSortDirectionAreSeparateChoices) {
    main()->runCommand("N93");
    auto* w = forms::get<Tform_hpbxb>();
    ASSERT_TRUE(w->isVisible());
    const auto ticked = [&](const char* name) { return control<QRadioButton>(w, name)->isChecked(); };
    EXPECT_TRUE(ticked("ysh"));
    EXPECT_FALSE(ticked("qb") || ticked("wsh"));
    EXPECT_TRUE(ticked("SeSkinRadioButton2"));
    EXPECT_FALSE(ticked("SeSkinRadioButton1"));

    control<QRadioButton>(w, "wsh")->click();
    EXPECT_TRUE(ticked("wsh"));
    EXPECT_TRUE(ticked("SeSkinRadioButton2")) << "the direction stays";
    // Choosing the sort direction also runs the query, which is why the grid is read right after
    // it without a separate query click.
    control<QRadioButton>(w, "SeSkinRadioButton1")->click(); // runs 汇总 on 未审核 lines: there are none
    EXPECT_TRUE(ticked("SeSkinRadioButton1"));
    EXPECT_TRUE(ticked("wsh")) << "the audit state stays";
    EXPECT_EQ(column(w, 1), QStringList{});
    // Ticking 全部 does not rerun the query here; the explicit ToolButton1Click below does.
    control<QRadioButton>(w, "qb")->click();
    EXPECT_TRUE(ticked("SeSkinRadioButton1"));
    w->ToolButton1Click();
    EXPECT_EQ(column(w, 1), (QStringList{"0003", "0001", "", "合计"})) << "金额 ascending over every line";
    w->close();
}

TEST_F(SummaryWindows, RankingFromItsMenuPickedSortedAndPrinted) {
    main()->runCommand("N93");
    auto* w = forms::get<Tform_hpbxb>();
    ASSERT_TRUE(w->isVisible());
    EXPECT_EQ(w->windowTitle(), "VordaKorvex3000标准版【商品出库排行榜】");
    EXPECT_FALSE(main()->isEnabled());
    // One month before the pinned clock date of 2026-12-13.
    EXPECT_EQ(control<QDateEdit>(w, "DateTimePicker1")->date(), QDate(2026, 11, 13));

    // The goods picker goes through the goods command and writes the code back.
    w->SButtonClick();
    auto* goods = forms::get<Tform_hpzl>();
    ASSERT_TRUE(goods->isVisible());
    EXPECT_EQ(goods->windowTitle(), "排行榜-选择货品");
    // The ranking window stays disabled while the picker is open and is enabled again once the
    // picker closes.
    EXPECT_FALSE(w->isEnabled());
    goods->close();
    EXPECT_TRUE(w->isEnabled());

    w->ToolButton1Click();
    // The default order is by amount, descending: 0001 (60), then 0003 (45), then a blank row and
    // the 合计 row.
    EXPECT_EQ(column(w, 1), (QStringList{"0001", "0003", "", "合计"}));
    EXPECT_EQ(column(w, 2).first(), "A4复印纸");
    // Changing the sort field re-sorts the grid at once: 0003 (30) now comes before 0001 (2).
    control<QComboBox>(w, "ComboBox4")->setCurrentText("数量");
    EXPECT_EQ(column(w, 1), (QStringList{"0003", "0001", "", "合计"}));
    // With ComboBox5 at 1, only the top line remains after the rerun, so the 合计 quantity equals
    // that line's 30.
    control<QComboBox>(w, "ComboBox5")->setCurrentText("1");
    w->ToolButton1Click();
    EXPECT_EQ(column(w, 1), (QStringList{"0003", "", "合计"}));
    EXPECT_EQ(column(w, 4).last(), "30");
    grab(w, "hpbxb");

    w->ToolButton10Click();
    const QList<QStringList> rows = staged(4);
    // One header row, the three grid rows (line, blank, 合计), and one date-range row.
    ASSERT_EQ(rows.size(), 1 + 3 + 1);
    EXPECT_EQ(rows.first(), (QStringList{"排名", "商品编码", "商品名称", "单位"}));
    EXPECT_EQ(rows.last(), (QStringList{"", "日期从", "2026-11-13", "   到2026-12-13"}));
    EXPECT_EQ(m_started.size(), 1);

    // Customers: the caption decides.
    w->ToolButton11Click();
    // ToolButton11 leaves the ranking and gives control back to the main window, which is enabled
    // again.
    EXPECT_TRUE(main()->isEnabled());
    // N103 reuses the same window object w, and its grid's second header now reads 客户名称.
    main()->runCommand("N103");
    EXPECT_EQ(control<QTableView>(w, "StringGrid1")->model()->headerData(1, Qt::Horizontal).toString(), "客户名称");
}

// A date typed whole after Ctrl+A is taken in 进销存汇总's 从, and in every date field of every window, which one
// field serves.
TEST_F(SummaryWindows, EveryDateFieldTakesADateTypedWhole) {
    main()->runCommand("N97");
    auto* from = control<QDateEdit>(forms::get<Tform_jxchz>(), "DateTimePicker1");
    from->setDate(QDate(2025, 3, 14));
    from->setFocus();
    // Ctrl+A selects the whole date text, so the typed characters replace every section instead of
    // only the current one.
    QTest::keyClick(from, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(from, "2026-12-01");
    EXPECT_EQ(from->date(), QDate(2026, 12, 1)) << from->text().toStdString();
    EXPECT_EQ(from->text(), "2026-12-01");

    int fields = 0;
    // Every registered form is visited; a form without a created window yields null and
    // contributes no fields.
    for (const QString& name : forms::names()) {
        QWidget* w = forms::window(name);
        for (QDateEdit* field : w ? w->findChildren<QDateEdit*>() : QList<QDateEdit*>()) {
            if (field->isReadOnly())
                continue;
            ++fields;
            // Each field starts on a different date, so reading 2025-03-05 back proves the typing
            // took effect.
            field->setDate(QDate(2026, 12, 14));
            QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(field, "2025-03-05");
            EXPECT_EQ(field->date(), QDate(2025, 3, 5))
                << name.toStdString() << " " << field->objectName().toStdString() << ": "
                << field->text().toStdString();
        }
    }
    // A floor on the number of checked fields, so the loop cannot pass by finding no fields at
    // all.
    EXPECT_GE(fields, 20);
}

TEST_F(SummaryWindows, PeriodSummaryBarcodeColumnCountAndPrint) {
    sql::exec(db(), "update 货品信息表 set txm='6901' where bm='0003'");
    main()->runCommand("N97");
    auto* w = forms::get<Tform_jxchz>();
    ASSERT_TRUE(w->isVisible());
    auto* code = control<QLineEdit>(w, "Edit1");
    code->setText("6901");
    // A barcode in Edit1 is replaced by its goods code; a code typed directly is left as it is.
    w->Edit1KeyPress();
    EXPECT_EQ(code->text(), "0003");
    code->setText("0003");
    w->Edit1KeyPress();
    EXPECT_EQ(code->text(), "0003");

    m_boxes.clear();
    w->ToolButton10Click();
    EXPECT_EQ(m_boxes.texts(), QStringList{"暂时没有记录可以打印！"});

    auto* columns = control<QComboBox>(w, "ComboBox6");
    m_boxes.clear();
    // 11 exceeds the maximum of 10, so the box shows the range message and the count is put back
    // to 10.
    columns->setCurrentText("11");
    EXPECT_EQ(m_boxes.texts(), QStringList{"打印列数不可以小于3列或者大于10列！"});
    EXPECT_EQ(columns->currentText(), "10");

    control<QCheckBox>(w, "CheckBox1")->setChecked(true);
    // With CheckBox1 ticked and Edit1 holding 0003, the query lists 0003 alone, and its column 6
    // shows the 30 pieces it sent out.
    w->ToolButton1Click();
    EXPECT_EQ(column(w, 0), (QStringList{"0003", "", "合计"}));
    EXPECT_EQ(column(w, 6).first(), "30");
    grab(w, "jxchz");

    // A count that is no number stages nothing.
    m_boxes.clear();
    columns->setCurrentText("x");
    EXPECT_EQ(m_boxes.texts(), QStringList{"打印列数设置错误，请重新设置!"});
    // An invalid column count stops printing before any row is staged or any program is started.
    w->ToolButton10Click();
    EXPECT_TRUE(staged(1).isEmpty());
    EXPECT_TRUE(m_started.isEmpty());

    columns->setCurrentText("3");
    w->ToolButton10Click();
    const QList<QStringList> rows = staged(4);
    // One header row padded to four fields, the three grid rows, the date-range row at index 4,
    // and one more trailing row.
    ASSERT_EQ(rows.size(), 1 + 3 + 2);
    EXPECT_EQ(rows.first(), (QStringList{"商品编码", "商品名称", "上期数量", ""}));
    EXPECT_EQ(rows.at(4), (QStringList{"日期从", "2026-11-13", "   到2026-12-13", ""}));
    EXPECT_EQ(m_started.size(), 1);

    // The detail commands fill the goods-out header query and the stock query and run them.
    w->N4Click();
    auto* out = forms::window("Tform_ckcx");
    EXPECT_TRUE(control<QCheckBox>(out, "CheckBox7")->isChecked());
    EXPECT_EQ(control<QLineEdit>(out, "Edit3")->text(), "0003");
    EXPECT_TRUE(control<QCheckBox>(out, "CheckBox5")->isChecked());
    EXPECT_TRUE(forms::window("Tform_ckcx_qb")->isVisible());
    w->N7Click();
    auto* stock = forms::window("Tform_kccx");
    ASSERT_TRUE(stock->isVisible());
    EXPECT_EQ(control<QLineEdit>(stock, "Edit1")->text(), "0003");
    EXPECT_TRUE(control<QCheckBox>(stock, "CheckBox1")->isChecked());
}

// The print column count as the period summary prints with it: a whole number from 3 to the window's 10; a number
// outside says so and puts the count back to 10, anything else is no count.
TEST_F(SummaryWindows, PrintColumnCountIsAWholeNumberFromThreeToTen) {
    main()->runCommand("N97");
    auto* w = forms::get<Tform_jxchz>();
    ASSERT_TRUE(w->isVisible());
    auto* columns = control<QComboBox>(w, "ComboBox6");
    const QString outside = "打印列数不可以小于3列或者大于10列！";
    const QString wrong = "打印列数设置错误，请重新设置!";
    const struct {
        QString text;
        std::optional<int> n;
        QString box;
        QString after;
    } cases[] = {
        {"3", 3, {}, "3"},         {"10", 10, {}, "10"},      {" 5 ", 5, {}, " 5 "}, {"2", {}, outside, "10"},
        {"11", {}, outside, "10"}, {"5.5", {}, wrong, "5.5"}, {"-", {}, wrong, "-"}, {"", {}, wrong, ""},
    };
    for (const auto& c : cases) {
        {
            // Typed without the box's own check on each change: the count is read as 打印 reads it.
            const QSignalBlocker quiet(columns);
            columns->setCurrentText(c.text);
        }
        m_boxes.clear();
        // Ten is this window's maximum. " 5 " reads as 5 but keeps its spaces; "2" and "11" answer
        // with the range message and reset to 10; "5.5", "-" and "" answer with the setting-error
        // message and keep their text.
        EXPECT_EQ(summarywin::checkPrintColumns(w, columns, 10), c.n) << c.text.toStdString();
        EXPECT_EQ(m_boxes.texts(), c.box.isEmpty() ? QStringList{} : QStringList{c.box}) << c.text.toStdString();
        EXPECT_EQ(columns->currentText(), c.after) << c.text.toStdString();
    }
}

TEST_F(SummaryWindows, LedgerNeedsAGoodsPrintsAndRunsItsReport) {
    // Records report runs, so N1's print can be checked by report name.
    testsupport::PrintRecorder printing;
    // Empties the flow table so the query's rows come from this run alone.
    sql::exec(db(), "delete from 物品流向信息表");
    main()->runCommand("N66");
    auto* w = forms::get<Tform_wplx>();
    ASSERT_TRUE(w->isVisible());
    m_boxes.clear();
    w->ToolButton12Click();
    EXPECT_EQ(m_boxes.texts(), QStringList{"请选择要统计的货品编码！"});
    // The from date is stored in 日期表 even though the query was refused for lacking a goods code.
    EXPECT_EQ(sql::scalar(db(), "select date1 from 日期表").toString(), "2026-11-13");
    EXPECT_EQ(control<QToolButton>(w, "ToolButton12")->cursor().shape(), Qt::ArrowCursor);

    m_boxes.clear();
    w->N1Click();
    w->N2Click();
    // Each print command has its own empty-grid message, with a different wording for N1 and N2.
    EXPECT_EQ(m_boxes.texts(), (QStringList{"对不起，暂时没有记录可以打印！", "对不起，现在没有记录可以打印！"}));

    w->SButtonClick();
    auto* goods = forms::get<Tform_hpzl>();
    ASSERT_TRUE(goods->isVisible());
    EXPECT_EQ(goods->windowTitle(), "货品流向-选择货品");
    goods->close();
    control<QLineEdit>(w, "Edit3")->setText("0003");
    control<QLineEdit>(w, "Edit1")->setText("名");
    w->ToolButton12Click();
    const QStringList dates = column(w, 0);
    // Two rows: the 上期结余 opening line, then 0003's own movement on CK902.
    ASSERT_EQ(dates.size(), 2);
    EXPECT_EQ(column(w, 4).first(), "上期结余");
    EXPECT_EQ(column(w, 1).last(), "CK902");
    grab(w, "wplx");

    w->N1Click();
    // N1 runs the rewplx report, while N2 stages rows and starts the preview program.
    ASSERT_EQ(printing.runs().size(), 1);
    EXPECT_EQ(printing.runs().first().report, "rewplx");
    w->N2Click();
    EXPECT_EQ(m_started.size(), 1);
    EXPECT_GT(sql::scalar(db(), "select count(*) from 打印内容表").toInt(), 2);
}

TEST_F(SummaryWindows, HistoryListsAndShowsADocument) {
    // Moves the demo goods-in documents into the default range so the history lists them.
    sql::exec(db(), "update 入库信息表 set rdrq='2026-12-09'");
    main()->runCommand("N95");
    auto* w = forms::get<Tform_jylc>();
    ASSERT_TRUE(w->isVisible());
    control<QRadioButton>(w, "qb")->setChecked(true);
    w->ToolButton1Click();
    const QStringList numbers = column(w, 0);
    ASSERT_GE(numbers.size(), 3);
    EXPECT_EQ(numbers.last(), "合计");
    EXPECT_TRUE(numbers.contains("CK901"));
    EXPECT_FALSE(control<QLabel>(w, "Label4")->text().isEmpty());
    grab(w, "jylc");

    // The demo's goods-in document opens in the goods-in window's view mode; this window stays usable.
    const int row = int(numbers.indexOf(sql::scalar(db(), "select djbh from 入库信息表").toString()));
    ASSERT_GE(row, 0);
    auto* grid = control<QTableView>(w, "StringGrid1");
    grid->setCurrentIndex(grid->model()->index(row, 0));
    w->StringGrid1DblClick();
    auto* entry = forms::get<Tform_hprk>();
    ASSERT_TRUE(entry->isVisible());
    EXPECT_EQ(entry->windowTitle(), "入库单查询详细");
    const auto* save = control<QToolButton>(entry, "ToolButton2");
    // The save button's toolAction property holds its QAction, which is hidden in the view mode.
    EXPECT_FALSE(qobject_cast<QAction*>(save->property("toolAction").value<QObject*>())->isVisible());
    EXPECT_TRUE(w->isEnabled());

    m_boxes.clear();
    control<QComboBox>(w, "ComboBox6")->setCurrentText("6");
    // This window's maximum is 5, so 6 is refused and the count is reset to 5.
    EXPECT_EQ(m_boxes.texts(), QStringList{"打印列数不可以小于3列或者大于5列！"});
    EXPECT_EQ(control<QComboBox>(w, "ComboBox6")->currentText(), "5");
    w->ToolButton10Click();
    const QList<QStringList> rows = staged(3);
    // One header row, every grid row including 合计, and two more rows, the next-to-last being the
    // date range.
    ASSERT_EQ(rows.size(), 1 + numbers.size() + 2);
    EXPECT_EQ(rows.at(rows.size() - 2), (QStringList{"日期：从", "2026-11-13 到", "2026-12-13"}));
    EXPECT_EQ(m_started.size(), 1);
}

TEST_F(SummaryWindows, AFailingHistoryShowsTheMessageAndKeepsNothingHalfBuilt) {
    main()->runCommand("N95");
    auto* w = forms::get<Tform_jylc>();
    // A first successful run fills jylc, so the count after the failing run can be compared to it.
    w->ToolButton1Click();
    const int before = sql::scalar(db(), "select count(*) from jylc").toInt();
    // The trigger aborts any insert for CK901, making the rebuild fail partway through.
    sql::exec(db(), "create trigger bad before insert on jylc when new.djbh='CK901' "
                    "begin select raise(abort, '写入失败'); end");
    m_boxes.clear();
    w->ToolButton1Click();
    ASSERT_EQ(m_boxes.texts().size(), 1);
    EXPECT_TRUE(m_boxes.texts().first().contains("写入失败"));
    EXPECT_EQ(column(w, 0), QStringList{});
    // The jylc row count is unchanged, so the failed rebuild leaves no partial rows behind.
    EXPECT_EQ(sql::scalar(db(), "select count(*) from jylc").toInt(), before);
    EXPECT_EQ(control<QToolButton>(w, "ToolButton1")->cursor().shape(), Qt::ArrowCursor);
    m_boxes.clear();
    // After the failure the grid is empty, so printing reports that there is nothing to print.
    w->ToolButton10Click();
    EXPECT_EQ(m_boxes.texts(), QStringList{"暂时没有记录可以打印！"});
}

} // namespace
