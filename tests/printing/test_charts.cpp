/*
 * Tests the chart services and windows. ChartServices works on an empty TempAccountSet and writes
 * lines straight into each chart member's table. It then checks four things: that ChartAnalysis
 * lists candidate values per grouping column, that draw and drawOverall fill a ChartModel with
 * per-kind amount and quantity series, and that sums applies the ticked conditions. ChartWindows
 * opens the windows from the main menu on the demo set, with the clock fixed at 2027-06-10 09:00.
 * It drives grouping, moving, drawing, reopening and printing, and reads refusal boxes through
 * m_boxes.
 */
#include "printing/charts/chartanalysis.h"
#include "printing/charts/chartview.h"
#include "printing/charts/chartwindow.h"

#include "common/dates.h"
#include "common/sql.h"
#include "platform/application.h"
#include "platform/canvas/output.h"
#include "tests/support/korvexfixture.h"
#include "tests/support/printrecorder.h"
#include "tests/support/testsupport.h"

#include <QCheckBox>
#include <QFile>
#include <QImage>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QToolButton>
#include <gtest/gtest.h>
#include <tuple>

namespace {

using charts::ChartAnalysis;
using charts::ChartModel;
using charts::ChartPoint;
using charts::Kind;
using queries::AuditFilter;

// Only names of existing chart members may be passed, because the looked-up pointer is
// dereferenced directly.
const charts::ChartMember& member(const char* name) {
    return *charts::chartMember(QLatin1String(name));
}

// This helper and labels flatten a series in its order, so whole series can be compared with one
// EXPECT_EQ.
QList<double> values(const QList<ChartPoint>& s) {
    QList<double> v;
    for (const ChartPoint& p : s)
        v << p.value;
    return v;
}
QStringList labels(const QList<ChartPoint>& s) {
    QStringList l;
    for (const ChartPoint& p : s)
        l << p.label;
    return l;
}

// An empty set; lines are written straight into the member's table.
class ChartServices : public ::testing::Test {
protected:
    QSqlDatabase db() const { return m_set.db(); }
    // A line (or stock row) with its columns; rdrq, shbz default to a day of June 2027 and "已审核".
    void line(const QString& table, QVariantMap row) {
        // Stock rows are inserted as given because they have no rdrq or shbz defaults. Every other
        // table gets June 5 2027 and the audited state unless the row sets them.
        if (table != QStringLiteral("库存信息表")) {
            if (!row.contains("rdrq"))
                row.insert("rdrq", "2027-06-05");
            if (!row.contains("shbz"))
                row.insert("shbz", "已审核");
        }
        // The map's keys are column names, so a row must name only columns that exist in the
        // table.
        sql::insertRow(db(), table, row);
    }
    // The conditions with the period of June 2027 ticked.
    static queries::CriteriaValues june() {
        queries::CriteriaValues v;
        v.ticked.insert("CheckBox5");
        v.from = QDate(2027, 6, 1);
        v.to = QDate(2027, 6, 30);
        return v;
    }
    // Each test gets its own TempAccountSet, so rows never carry over between tests.
    testsupport::TempAccountSet m_set;
};

TEST_F(ChartServices, EveryGroupingListsTheDistinctValuesOfItsOwnColumn) {
    for (const charts::ChartMember& m : charts::chartMembers()) {
        SCOPED_TRACE(m.className.toStdString());
        for (int i = 0; i < m.groupings.size(); ++i) {
            const charts::Grouping& g = m.groupings.at(i);
            // Values distinct per column so that a wrong column shows.
            sql::exec(db(), "DELETE FROM " + m.table);
            // 乙 is written twice, and the expected list has each value once, with 乙 before 甲.
            for (const char* v : {"乙", "甲", "乙"})
                line(m.table, {{g.column, g.item + QString::fromUtf8(v)}, {"sl", 1}, {"je", 1}});
            EXPECT_EQ(ChartAnalysis(db()).candidates(m, g.column), (QStringList{g.item + "乙", g.item + "甲"}))
                << g.column.toStdString();
            // columnOf maps a grouping's item caption back to its column; text that matches no
            // item gives an empty string.
            EXPECT_EQ(ChartAnalysis::columnOf(m, g.item), g.column);
        }
        EXPECT_TRUE(ChartAnalysis::columnOf(m, "typed text").isEmpty());
        // A column string carrying extra SQL makes candidates throw sql::Error for every member.
        EXPECT_THROW(ChartAnalysis(db()).candidates(m, "bm; DROP TABLE 仓库信息表"), sql::Error);
    }
}

TEST_F(ChartServices, EachMemberDisablesTheConditionOfItsGroupingColumn) {
    struct Case {
        const char* member;
        QStringList disables; // per grouping item in order
    };
    // Tform_kcfx's only grouping disables "", so it leaves every condition box enabled.
    const Case cases[] = {{"Tform_rkfx", {"CheckBox3", "CheckBox2", "CheckBox4"}},
                          {"Tform_ckfx", {"CheckBox3", "CheckBox2", "CheckBox4"}},
                          {"Tform_tkfx", {"CheckBox2", "CheckBox3", "CheckBox4"}},
                          {"Tform_shfx", {"CheckBox2", "CheckBox4"}},
                          {"Tform_kcfx", {""}}};
    for (const Case& c : cases) {
        const charts::ChartMember& m = member(c.member);
        QStringList got;
        for (const charts::Grouping& g : m.groupings) {
            got << g.disables;
            // The disabled box is the condition on the grouping column itself.
            for (const queries::Criterion& cond : m.conditions) {
                // A grouping's disables string is compared against each condition's box. Any match
                // must filter on the grouping column itself.
                if (cond.box == g.disables) {
                    EXPECT_EQ(cond.column, g.column) << c.member;
                }
            }
        }
        EXPECT_EQ(got, c.disables) << c.member;
    }
}

TEST_F(ChartServices, DrawsFromTheFirstValueDownToTheSelectedOneWithZeroForValuesWithoutLines) {
    const charts::ChartMember& rk = member("Tform_rkfx");
    line(rk.table, {{"ckmc", "北仓"}, {"sl", 2}, {"je", 20.5}});
    line(rk.table, {{"ckmc", "北仓"}, {"sl", 3}, {"je", 30}});
    line(rk.table, {{"ckmc", "南仓"}, {"sl", 1}, {"je", 7}});
    const QStringList listed{"北仓", "空仓", "南仓"};
    ChartAnalysis a(db());

    ChartModel model;
    // The selected index 1 draws listed[0] through listed[1]. For 北仓 that is 2+3=5 quantity and
    // 20.5+30=50.5 amount. 空仓 has no lines and gets 0. 南仓 lies after the selection and is left
    // out.
    a.draw(rk, "ckmc", listed, 1, june(), Kind::Bar, true, true, model);
    EXPECT_EQ(values(model.amounts(Kind::Bar)), (QList<double>{50.5, 0}));
    EXPECT_EQ(values(model.quantities(Kind::Bar)), (QList<double>{5, 0}));
    EXPECT_EQ(labels(model.amounts(Kind::Bar)), (QStringList{"北仓(金额)'", "空仓(金额)'"}));
    EXPECT_EQ(labels(model.quantities(Kind::Bar)), (QStringList{"北仓(数量)'", "空仓(数量)'"}));
    // Only the series of the requested kind is filled; the other kinds stay empty.
    EXPECT_TRUE(model.amounts(Kind::Line).isEmpty());

    // 金额 alone, 数量 alone, and nothing selected.
    ChartModel amountsOnly, quantitiesOnly, none;
    // Index 2 brings in 南仓 with amount 7, and the quantity series stays empty because its flag is
    // false.
    a.draw(rk, "ckmc", listed, 2, june(), Kind::Line, true, false, amountsOnly);
    EXPECT_EQ(values(amountsOnly.amounts(Kind::Line)), (QList<double>{50.5, 0, 7}));
    EXPECT_TRUE(amountsOnly.quantities(Kind::Line).isEmpty());
    a.draw(rk, "ckmc", listed, 2, june(), Kind::Point, false, true, quantitiesOnly);
    EXPECT_EQ(values(quantitiesOnly.quantities(Kind::Point)), (QList<double>{5, 0, 1}));
    EXPECT_TRUE(quantitiesOnly.amounts(Kind::Point).isEmpty());
    // An index of -1 means nothing is selected, so draw adds no series at all.
    a.draw(rk, "ckmc", listed, -1, june(), Kind::Bar, true, true, none);
    EXPECT_TRUE(none.isEmpty());
}

TEST_F(ChartServices, ColoursFollowThePositionAndFromTenOnTakePositionNines) {
    const charts::ChartMember& kc = member("Tform_kcfx");
    QStringList listed;
    for (int i = 0; i < 13; ++i) {
        // Two-digit names such as 仓00 and 仓12 keep the listed order fixed, and warehouse i gets
        // sl=i and je=i*10.
        listed << QString("仓%1").arg(i, 2, 10, QChar('0'));
        line(kc.table, {{"ckmc", listed.last()}, {"bm", "0001"}, {"sl", i}, {"je", i * 10}});
    }
    ChartModel model;
    // Empty CriteriaValues tick nothing, so no filter applies, and index 12 draws all 13
    // warehouses.
    ChartAnalysis(db()).draw(kc, "ckmc", listed, 12, {}, Kind::Bar, true, true, model);
    // Positions 0 to 8 each have their own colour, and positions 9 to 12 all repeat QColor(58,
    // 110, 165).
    const QList<QColor> expected{Qt::red,
                                 Qt::blue,
                                 Qt::yellow,
                                 QColor(0, 255, 0),
                                 Qt::cyan,
                                 QColor(0, 128, 0),
                                 Qt::magenta,
                                 QColor(166, 202, 240),
                                 QColor(128, 0, 128),
                                 QColor(58, 110, 165),
                                 QColor(58, 110, 165),
                                 QColor(58, 110, 165),
                                 QColor(58, 110, 165)};
    ASSERT_EQ(model.amounts(Kind::Bar).size(), 13);
    for (int i = 0; i < 13; ++i) {
        EXPECT_EQ(model.amounts(Kind::Bar).at(i).colour, expected.at(i)) << i;
        EXPECT_EQ(model.quantities(Kind::Bar).at(i).colour, expected.at(i)) << i;
        // Amount i*10 at position i shows that values follow the listed order, not the order of
        // the query.
        EXPECT_EQ(model.amounts(Kind::Bar).at(i).value, i * 10) << i;
    }
}

TEST_F(ChartServices, ConditionsCombineAndValuesWithQuotesAreLookedUpLikeAnyOther) {
    struct Case {
        const char* member;
        const char* column;
        QVariantMap match;  // the one line every condition lets through
        QVariantMap others; // lines that each fail one condition (one key changed per line)
        QHash<QString, QString> texts;
        QStringList ticked;
    };
    // A value containing an apostrophe is used as the grouping value, so the lookup must not break
    // on the quote.
    const QString quoted = "O'Brien仓";
    const Case cases[] = {
        {"Tform_rkfx",
         "ckmc",
         {{"dwjc", "甲公司"}, {"jsr", "张三"}, {"djlx", "采购"}, {"bm", "0001"}, {"shbz", "未审核"}},
         {{"dwjc", "乙公司"},
          {"jsr", "李四"},
          {"djlx", "赠品"},
          {"bm", "0002"},
          {"shbz", "已审核"},
          {"rdrq", "2027-05-31"}},
         {{"ComboBox2", "甲公司"}, {"ComboBox4", "张三"}, {"ComboBox5", "采购"}, {"Edit1", "0001"}},
         {"CheckBox5", "CheckBox1", "CheckBox2", "CheckBox4", "CheckBox10"}},
        {"Tform_ckfx",
         "jsr",
         {{"dwjc", "甲公司"}, {"ckmc", "北仓"}, {"shbz", "未审核"}},
         {{"dwjc", "乙公司"}, {"ckmc", "南仓"}, {"shbz", "已审核"}, {"rdrq", "2027-07-01"}},
         {{"ComboBox2", "甲公司"}, {"ComboBox3", "北仓"}},
         {"CheckBox5", "CheckBox2", "CheckBox3"}},
        {"Tform_tkfx",
         "chck",
         {{"shck", "南仓"}, {"jsr", "张三"}, {"shbz", "未审核"}},
         {{"shck", "东仓"}, {"jsr", "李四"}, {"shbz", "已审核"}},
         {{"ComboBox3", "南仓"}, {"ComboBox4", "张三"}},
         {"CheckBox5", "CheckBox3", "CheckBox4"}},
        {"Tform_shfx",
         "jsr",
         {{"ckmc", "北仓"}, {"bm", "0001"}, {"shbz", "未审核"}},
         {{"ckmc", "南仓"}, {"bm", "0002"}, {"shbz", "已审核"}},
         {{"ComboBox2", "北仓"}, {"Edit1", "0001"}},
         {"CheckBox5", "CheckBox2", "CheckBox1"}},
        {"Tform_kcfx", "ckmc", {{"bm", "0001"}}, {{"bm", "0002"}}, {{"Edit1", "0001"}}, {"CheckBox1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.member);
        const charts::ChartMember& m = member(c.member);
        sql::exec(db(), "DELETE FROM " + m.table);
        QVariantMap good = c.match;
        // Every line, good or bad, carries the quoted grouping value, so only the conditions can
        // tell them apart.
        good.insert(c.column, quoted);
        good.insert("sl", 2);
        good.insert("je", 12.5);
        line(m.table, good);
        // Each entry of others gives one extra line that differs from the good line in that one
        // column. Tform_rkfx has six such entries, for seven lines in all.
        for (auto it = c.others.begin(); it != c.others.end(); ++it) {
            QVariantMap bad = good;
            bad.insert(it.key(), it.value());
            line(m.table, bad);
        }
        // The case's ticked set replaces june's, so Tform_kcfx filters without CheckBox5 because
        // the stock has no date condition.
        queries::CriteriaValues v = june();
        v.ticked = QSet<QString>(c.ticked.begin(), c.ticked.end());
        v.texts = c.texts;
        // Members with an audit state filter for 未审核; the good lines have that state and the shbz
        // line in others has 已审核.
        v.audit = m.hasState ? AuditFilter::Unaudited : AuditFilter::All;
        const ChartAnalysis::Sums s = ChartAnalysis(db()).sums(m, c.column, quoted, v);
        // Only the good line passes, giving sl 2 and je 12.5. Without conditions, Tform_rkfx would
        // sum 2*(1+6)=14.
        EXPECT_EQ(s.quantity, 2);
        EXPECT_EQ(s.amount, 12.5);
        // Without ticked conditions every line of the value counts.
        EXPECT_EQ(ChartAnalysis(db()).sums(m, c.column, quoted, {}).quantity, 2 * (1 + c.others.size()));
    }
}

TEST_F(ChartServices, TheOverallChartHasFivePointsInItsOrderAndTheStockIgnoresDatesAndState) {
    const QString goods = "0001";
    // Each of the four movement tables gets the same four lines, and only the first of them passes
    // every condition.
    for (const char* table : {"入库信息详表", "出库信息详表", "调库信息详表", "损耗信息详表"}) {
        line(table, {{"bm", goods}, {"sl", 2}, {"je", 10}, {"shbz", "未审核"}});
        line(table, {{"bm", goods}, {"sl", 1}, {"je", 5}, {"rdrq", "2026-01-01"}}); // before the period
        line(table, {{"bm", "0002"}, {"sl", 4}, {"je", 40}});                       // other goods
        line(table, {{"bm", goods}, {"sl", -3}, {"je", -30}});                      // negative lines stay out
    }
    // This audited goods-in line is removed by the Unaudited filter below.
    line("入库信息详表", {{"bm", goods}, {"sl", 1}, {"je", 1}, {"shbz", "已审核"}});
    // The stock rows have no date or state, and only the 0001 row, with 6 and 60, matches the
    // goods condition.
    line("库存信息表", {{"ckmc", "北仓"}, {"bm", goods}, {"sl", 6}, {"je", 60}});
    line("库存信息表", {{"ckmc", "北仓"}, {"bm", "0002"}, {"sl", 7}, {"je", 70}});

    queries::CriteriaValues v = june();
    v.ticked.insert("CheckBox1");
    v.texts.insert("Edit1", goods);
    v.audit = AuditFilter::Unaudited;
    ChartModel model;
    // Each movement sums to 2/10 from its one passing line. The stock adds 6/60 because it ignores
    // the period and the audit filter.
    ChartAnalysis(db()).drawOverall(v, Kind::Bar, true, true, model);
    EXPECT_EQ(labels(model.amounts(Kind::Bar)),
              (QStringList{"入库统计(金额)", "出库统计(金额)", "调库统计(金额)", "损耗统计(金额)", "库存统计(金额)"}));
    EXPECT_EQ(labels(model.quantities(Kind::Bar)),
              (QStringList{"入库统计(数量)", "出库统计(数量)", "调库统计(数量)", "损耗统计(数量)", "库存统计(数量)"}));
    EXPECT_EQ(values(model.amounts(Kind::Bar)), (QList<double>{10, 10, 10, 10, 60}));
    EXPECT_EQ(values(model.quantities(Kind::Bar)), (QList<double>{2, 2, 2, 2, 6}));
    QList<QColor> colours;
    for (const ChartPoint& p : model.amounts(Kind::Bar))
        colours << p.colour;
    // The overall chart's colours are blue, yellow, green and cyan for the movements and red for
    // the stock, which is not the positional palette.
    EXPECT_EQ(colours, (QList<QColor>{Qt::blue, Qt::yellow, QColor(0, 255, 0), Qt::cyan, Qt::red}));

    // Without conditions: every non-negative line and all the stock.
    ChartModel all;
    // With no conditions, goods-in sums 10+5+40+1=56 and each other movement 10+5+40=55, leaving
    // out the -30 lines. The stock sums 60+70=130.
    ChartAnalysis(db()).drawOverall({}, Kind::Point, true, false, all);
    EXPECT_EQ(values(all.amounts(Kind::Point)), (QList<double>{56, 55, 55, 55, 130}));
    EXPECT_TRUE(all.quantities(Kind::Point).isEmpty());
}

TEST(ChartLegend, ShowsLabelValueAndShareOfTheSeries) {
    // The share is the value over the series total with one decimal, so 25 of 200 gives 12.5%; a
    // total of 0 yields 0.0%.
    EXPECT_EQ(charts::ChartView::legendText({25, "北仓(金额)'", Qt::red}, 200), "北仓(金额)'  25  12.5%");
    EXPECT_EQ(charts::ChartView::legendText({0, "空仓(数量)'", Qt::red}, 0), "空仓(数量)'  0  0.0%");
}

// The goods-in chart on the demo set, opened from the menu.
class ChartWindows : public KorvexFixture {
protected:
    // The fixed clock makes the default period predictable: it ends on 2027-06-10 and starts on
    // 2027-05-11.
    void SetUp() override {
        KorvexFixture::SetUp();
        dates::Clock::set(QDateTime(QDate(2027, 6, 10), QTime(9, 0)));
        loginAsAdministrator();
    }
    // The clock is reset so later tests see real time again.
    void TearDown() override {
        dates::Clock::reset();
        KorvexFixture::TearDown();
    }
    // A screenshot is saved only when QUERY_SHOTS names a folder; otherwise nothing is written.
    void grab(QWidget* w, const QString& name) {
        if (const QString dir = qEnvironmentVariable("QUERY_SHOTS"); !dir.isEmpty())
            w->grab().save(dir + "/" + name + ".png");
    }
    static void select(QListWidget* list, const QString& text) {
        const auto found = list->findItems(text, Qt::MatchExactly);
        // ASSERT_FALSE returns only from this helper, so a missing item is reported but the
        // calling test goes on.
        ASSERT_FALSE(found.isEmpty()) << text.toStdString();
        list->setCurrentItem(found.first());
    }
};

TEST_F(ChartWindows, GoodsInChartGroupsMovesDrawsReopensOnItsGroupingAndPrintsOnePage) {
    const QSqlDatabase set = data()->conn();
    // 张三 gets two lines, so it sums to 3 and 30, and O'Neil checks that an apostrophe in a name
    // survives grouping and summing.
    for (const auto& [jsr, sl, je] : {std::tuple{"张三", 2, 20.0}, std::tuple{"O'Neil", 3, 33.0},
                                      std::tuple{"李四", 5, 50.0}, std::tuple{"张三", 1, 10.0}})
        sql::insertRow(set, "入库信息详表",
                       {{"djbh", "RK-X"},
                        {"rdrq", "2027-06-05"},
                        {"shbz", "未审核"},
                        {"ckmc", "总仓库"},
                        {"jsr", QString::fromUtf8(jsr)},
                        {"bm", "0001"},
                        {"sl", sl},
                        {"je", je}});
    main()->runCommand("N55");
    auto* w = forms::get<Tform_rkfx>();
    ASSERT_TRUE(w->isVisible());
    EXPECT_EQ(w->windowTitle(), platform::Application::title() + "【入库图形分析】");
    // The main window stays disabled while the chart window is open, until BitBtn3 closes it.
    EXPECT_FALSE(main()->isEnabled());
    EXPECT_EQ(w->grouping()->currentText(), "仓库名称");

    // Typed text before any grouping, an empty grouping, moves with nothing selected: refusals, nothing queried.
    w->chooseGrouping("随便");
    w->grouping()->setEditText("");
    w->BitBtn1Click();
    w->SpeedButton1Click();
    w->SpeedButton2Click();
    // Each of the four refusals comes with a beep, and since no grouping was accepted, no
    // candidates are listed.
    EXPECT_EQ(m_boxes.texts(), (QStringList{"请选择要分析的名称！", "请选择要分析的名称！", "请选择要移至右边的对象！",
                                            "请选择要移至左边的对象！"}));
    EXPECT_EQ(m_boxes.beeps(), 4);
    EXPECT_EQ(w->candidates()->count(), 0);
    m_boxes.clear();

    // Grouping by handler disables the handler condition and lists the handlers.
    w->chooseGrouping("经手人");
    // Grouping by 经手人 selects the jsr column and disables CheckBox4, the third box in Tform_rkfx's
    // disables list.
    EXPECT_EQ(w->groupingColumn(), "jsr");
    EXPECT_FALSE(w->findChild<QCheckBox*>("CheckBox4")->isEnabled());
    EXPECT_TRUE(w->findChild<QCheckBox*>("CheckBox3")->isEnabled());
    for (const char* name : {"张三", "O'Neil", "李四"}) {
        select(w->candidates(), QString::fromUtf8(name));
        w->SpeedButton1Click();
    }
    EXPECT_EQ(w->analysisList()->count(), 3);
    w->analysisList()->setCurrentRow(1);
    // Clicking the quantity box redraws at once. Row 1 draws 张三 (30, 3) and O'Neil (33, 3) without
    // any box.
    w->findChild<QCheckBox*>("CheckBox12")->click(); // 数量 redraws
    // This reference points into the window's model, so it shows each later redraw, including
    // after reopening.
    const ChartModel& m = w->model();
    EXPECT_EQ(values(m.amounts(Kind::Bar)), (QList<double>{30, 33}));
    EXPECT_EQ(values(m.quantities(Kind::Bar)), (QList<double>{3, 3}));
    EXPECT_EQ(labels(m.amounts(Kind::Bar)), (QStringList{"张三(金额)'", "O'Neil(金额)'"}));
    EXPECT_TRUE(m_boxes.events().isEmpty());
    w->findChild<QCheckBox*>("CheckBox8")->click(); // points at once
    EXPECT_EQ(values(m.amounts(Kind::Point)), (QList<double>{30, 33}));
    grab(w, "rkfx");

    // Reopening shows the grouping last chosen, so the listed handlers are still summed by handler.
    w->findChild<QPushButton*>("BitBtn3")->click();
    EXPECT_TRUE(main()->isEnabled());
    // The same window object is reused, so its grouping and its three listed handlers stay as they
    // were.
    main()->runCommand("N55");
    EXPECT_EQ(w->grouping()->currentText(), "经手人");
    EXPECT_EQ(w->analysisList()->count(), 3);
    w->analysisList()->setCurrentRow(2);
    w->findChild<QCheckBox*>("CheckBox9")->click(); // 3D off
    w->BitBtn1Click();
    // Row 2 adds 李四's 50, and the 3D box cleared before drawing leaves view3D false.
    EXPECT_EQ(values(m.amounts(Kind::Bar)), (QList<double>{30, 33, 50}));
    EXPECT_FALSE(m.view3D);
    grab(w, "rkfx_flat");

    // 打印&P: the window's image on one page.
    testsupport::PrintRecorder printing(false);
    w->BitBtn2Click();
    ASSERT_EQ(canvas::recorded().size(), 1);
    const canvas::Document& doc = canvas::recorded().first();
    ASSERT_EQ(doc.pages.size(), 1);
    ASSERT_EQ(doc.pages.first().ops.size(), 1);
    const canvas::PageOp& op = doc.pages.first().ops.first();
    EXPECT_EQ(op.kind, canvas::PageOp::Image);
    // The image keeps the window's aspect ratio to within 0.01, and its right edge stays inside
    // the paper width.
    EXPECT_NEAR(op.box.width() / op.box.height(), double(w->width()) / w->height(), 0.01);
    EXPECT_LE(op.box.right(), doc.paper.width());
    // Drawn on paper, the page shows the window.
    QImage paper(QSize(int(doc.paper.width() * 96), int(doc.paper.height() * 96)), QImage::Format_RGB32);
    // 3780 dots per metre is about 96 per inch, matching the factor of 96 used to size the image.
    paper.setDotsPerMeterX(3780);
    paper.setDotsPerMeterY(3780);
    paper.fill(Qt::white);
    {
        QPainter painter(&paper);
        canvas::renderPage(painter, doc.pages.first(), doc.paper);
    }
    int inked = 0;
    // Every fourth pixel in both directions is sampled, and more than 1000 non-white samples show
    // that the window image was drawn.
    for (int y = 0; y < paper.height(); y += 4)
        for (int x = 0; x < paper.width(); x += 4)
            inked += paper.pixel(x, y) != qRgb(255, 255, 255);
    EXPECT_GT(inked, 1000);
    EXPECT_TRUE(m_boxes.events().isEmpty());
}

TEST_F(ChartWindows, TheOverallChartOpensWithItsDatesAndDrawsFivePoints) {
    main()->runCommand("N68");
    auto* w = forms::get<Tform_chfx>();
    ASSERT_TRUE(w->isVisible());
    EXPECT_EQ(w->windowTitle(), platform::Application::title() + "【综合图形分析】");
    const queries::CriteriaValues v = w->conditions();
    EXPECT_EQ(v.from, QDate(2027, 5, 11));
    EXPECT_EQ(v.to, QDate(2027, 6, 10));
    // Unticking the period lets every line count, so the stock point can be checked against a
    // plain query on the whole table.
    w->findChild<QCheckBox*>("CheckBox5")->setChecked(false);
    w->BitBtn1Click();
    EXPECT_EQ(w->model().amounts(Kind::Bar).size(), 5);
    // The last point is the stock, summed over all rows whose sl is not negative.
    EXPECT_EQ(w->model().amounts(Kind::Bar).last().value,
              sql::scalar(data()->conn(), "SELECT sum(je) FROM 库存信息表 WHERE sl>=0").toDouble());
    grab(w, "chfx");
}

TEST_F(ChartWindows, AGroupingKeepsItsDisabledConditionFilteringAndTypedTextRefillsByTheRememberedColumn) {
    const QSqlDatabase set = data()->conn();
    // The lines are 北仓/张三/10, 南仓/张三/20 and 南仓/李四/40, all audited, on June 5.
    for (const auto& [ckmc, jsr, je] :
         {std::tuple{"北仓", "张三", 10.0}, std::tuple{"南仓", "张三", 20.0}, std::tuple{"南仓", "李四", 40.0}})
        sql::insertRow(set, "入库信息详表",
                       {{"djbh", "RK-Y"},
                        {"rdrq", "2027-06-05"},
                        {"shbz", "已审核"},
                        {"ckmc", QString::fromUtf8(ckmc)},
                        {"jsr", QString::fromUtf8(jsr)},
                        {"bm", "0001"},
                        {"sl", 1},
                        {"je", je}});
    main()->runCommand("N55");
    auto* w = forms::get<Tform_rkfx>();
    // The warehouse condition is ticked with 南仓 before the grouping disables its box.
    w->setCondition("CheckBox3", true, "南仓");
    w->chooseGrouping("仓库名称");
    auto* warehouseBox = w->findChild<QCheckBox*>("CheckBox3");
    EXPECT_FALSE(warehouseBox->isEnabled());
    EXPECT_TRUE(warehouseBox->isChecked());
    for (const char* name : {"北仓", "南仓"}) {
        select(w->candidates(), QString::fromUtf8(name));
        w->SpeedButton1Click();
    }
    w->analysisList()->setCurrentRow(1);
    w->BitBtn1Click();
    // The disabled box still filters, so 北仓 sums to 0 and 南仓 to 20+40=60.
    EXPECT_EQ(values(w->model().amounts(Kind::Bar)), (QList<double>{0, 60})) << "北仓 is filtered by 南仓 too";

    // Typed text keeps the warehouse column: the candidates are listed again, the analysis list emptied.
    w->chooseGrouping("仓");
    EXPECT_EQ(w->groupingColumn(), "ckmc");
    EXPECT_TRUE(w->candidates()->findItems("北仓", Qt::MatchExactly).size() == 1);
    EXPECT_EQ(w->analysisList()->count(), 0);
    EXPECT_FALSE(warehouseBox->isEnabled());
    EXPECT_TRUE(m_boxes.events().isEmpty());

    // SpeedButton3 twice with the last candidate selected: every candidate twice, each drawn.
    const int n = w->candidates()->count();
    w->candidates()->setCurrentRow(n - 1);
    w->SpeedButton3Click();
    w->SpeedButton3Click();
    // SpeedButton3 copies every candidate into the analysis list without removing any, so two
    // clicks give 2*n rows.
    EXPECT_EQ(w->analysisList()->count(), 2 * n);
    EXPECT_EQ(w->candidates()->count(), n);
    w->analysisList()->setCurrentRow(2 * n - 1);
    w->BitBtn1Click();
    EXPECT_EQ(w->model().amounts(Kind::Bar).size(), 2 * n);
    // SpeedButton4 empties the analysis list and leaves the candidates as they are.
    w->SpeedButton4Click();
    EXPECT_EQ(w->analysisList()->count(), 0);
    EXPECT_EQ(w->candidates()->count(), n);
}

TEST_F(ChartWindows, PrintingWithoutAPrinterWritesThePageToAPdfFileTheUserNames) {
    // With a printer installed, the page would go to it and no file would be written, so the test
    // is skipped.
    if (canvas::hasPrinter())
        GTEST_SKIP() << "a printer is installed; the page would go to it";
    QTemporaryDir dir;
    const QString file = dir.filePath("chart");
    canvas::setFileChooser([&file](QWidget*, const QString&, const QString&) { return file; });
    main()->runCommand("N61");
    auto* w = forms::get<Tform_kcfx>();
    ASSERT_TRUE(w->isVisible());
    w->BitBtn2Click();
    // The stub chooser is removed so that later code uses the normal one.
    canvas::setFileChooser({});
    QFile pdf(file + ".pdf");
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    // A PDF file starts with the bytes "%PDF-".
    EXPECT_TRUE(pdf.read(5) == "%PDF-");
}

} // namespace
