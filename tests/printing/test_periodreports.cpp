/*
 * Drives the daily and period report windows against the demo set plus six added documents, and
 * checks four things: which query each choice loads, the period written to 日期表, the total the
 * loaded query window shows, and where the run goes. A run either goes to the standard report or
 * is staged in 打印内容表 for the print manager. The fixture sets the clock, logs in as administrator
 * and swaps the program launcher for a recorder before it adds the documents. TearDown undoes the
 * launcher and the clock before the base teardown. Each print first overwrites the stored operator
 * name, so the test can see whether the run stamps it again.
 */
#include "printing/dailyreportwindow.h"
#include "printing/periodreportwindow.h"
#include "queries/headerquery.h"
#include "queries/linequery.h"

#include "common/dates.h"
#include "common/sql.h"
#include "platform/application.h"
#include "platform/launcher.h"
#include "tests/queries/queryfixture.h"
#include "tests/support/korvexfixture.h"
#include "tests/support/printrecorder.h"

#include <QPushButton>
#include <QRadioButton>
#include <QSqlQueryModel>

namespace {

using queries::AuditFilter;
using queries::Member;
using querytest::addDocument;

// Every default date in these tests derives from this day, because SetUp puts the clock on it.
const QDate kToday(2027, 6, 10);

// The demo set with documents of June 2027 (none of the demo's own fall there), reports recorded, launches counted.
class PeriodReports : public KorvexFixture {
protected:
    void SetUp() override {
        KorvexFixture::SetUp();
        // The clock is set before login and before any window is shown, so the dates the windows
        // default to are taken from 10 June 2027.
        dates::Clock::set(QDateTime(kToday, QTime(9, 0)));
        loginAsAdministrator();
        // Starting a program only appends its name to m_started and reports success, so 报表设置 runs
        // can be counted without launching anything.
        launcher::setStarter([this](const launcher::Start& s) {
            m_started << s.program;
            return true;
        });
        const QSqlDatabase set = db();
        // The third value of each line is its amount: RK-A's header amount is 10 + 20 = 30, which
        // is the 30.00 the unaudited goods-in header case expects.
        addDocument(set, Member::GoodsIn, "RK-A", "2027-06-10", "未审核", "总仓库", {{"0001", 2, 10}, {"0002", 3, 20}});
        addDocument(set, Member::GoodsIn, "RK-B", "2027-06-10", "已审核", "总仓库", {{"0003", 1, 5}});
        addDocument(set, Member::GoodsIn, "RK-C", "2027-06-01", "已审核", "总仓库", {{"0001", 4, 40.5}});
        addDocument(set, Member::GoodsOut, "CK-A", "2027-06-05", "未审核", "总仓库", {{"0001", 1, 7}});
        addDocument(set, Member::Transfer, "TK-A", "2027-06-10", "已审核", "总仓库", {{"0002", 2, 8}});
        // SH-A lies in May, so the June loss cases find nothing and only the May range selects it.
        addDocument(set, Member::Loss, "SH-A", "2027-05-20", "已审核", "总仓库", {{"0001", 1, 3}});
    }
    void TearDown() override {
        // The starter is cleared before the base teardown so that no installed lambda still refers
        // to this fixture's m_started.
        launcher::setStarter({});
        dates::Clock::reset();
        KorvexFixture::TearDown();
    }
    QSqlDatabase db() const { return data()->conn(); }
    // Cases compare this count before and after a print rather than against a fixed number,
    // because earlier cases leave their staged rows behind.
    int staged() const { return sql::scalar(db(), "SELECT count(*) FROM 打印内容表").toInt(); }
    QString period() const { return sql::scalar(db(), "SELECT date1 || ' ' || date2 FROM 日期表").toString(); }

    QStringList m_started;
};

TEST_F(PeriodReports, EachKindStyleStateAndCommandLoadsItsQueryWindowAndPrintsThroughIt) {
    testsupport::PrintRecorder printing;
    struct Case {
        bool daily;
        Member kind;
        bool lines;
        AuditFilter state;
        bool standard;
        QDate from, to;
        int rows;
        const char* total;  // 报表设置 only: to the two places of the amount column, "0" for no rows
        const char* report; // 标准报表 with rows
    };
    const QDate june1(2027, 6, 1), may1(2027, 5, 1), may31(2027, 5, 31);
    // Row counts follow the fixture's documents. Goods-in lines on 10 June are RK-A's two and
    // RK-B's one, giving 3. All goods-in lines from 1 June add RK-C's one, giving 4 and a total of
    // 10 + 20 + 5 + 40.5 = 75.50. Audited goods-in headers on 10 June are RK-B alone, at 5.00.
    const Case cases[] = {
        {true, Member::GoodsIn, true, AuditFilter::All, true, kToday, kToday, 3, "", "rehprk1"},
        {true, Member::GoodsIn, false, AuditFilter::Audited, false, kToday, kToday, 1, "5.00", ""},
        {false, Member::GoodsIn, false, AuditFilter::Unaudited, false, june1, kToday, 1, "30.00", ""},
        {false, Member::GoodsIn, true, AuditFilter::Audited, true, june1, kToday, 2, "", "rehprk1"},
        {false, Member::GoodsIn, true, AuditFilter::All, false, june1, kToday, 4, "75.50", ""},
        {false, Member::GoodsOut, true, AuditFilter::All, false, june1, kToday, 1, "7.00", ""},
        {false, Member::GoodsOut, false, AuditFilter::Unaudited, true, june1, kToday, 1, "", "reckcx"},
        {true, Member::Transfer, true, AuditFilter::Audited, true, kToday, kToday, 1, "", "rehptk1"},
        {true, Member::Transfer, false, AuditFilter::All, true, kToday, kToday, 1, "", "retkcx"},
        {false, Member::Transfer, false, AuditFilter::Unaudited, false, june1, kToday, 0, "0", ""},
        {false, Member::Loss, true, AuditFilter::All, true, june1, kToday, 0, "", ""},
        {false, Member::Loss, false, AuditFilter::Audited, false, may1, may31, 1, "3.00", ""},
        {false, Member::Loss, true, AuditFilter::Audited, true, may1, may31, 1, "", "rehpsh1"},
        // A from-date after the to-date selects nothing; the period is written as chosen.
        {false, Member::GoodsIn, true, AuditFilter::All, false, kToday, june1, 0, "0", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.daily ? "daily " : "period ") << int(c.kind)
                                        << (c.lines ? " lines" : " headers") << " state " << int(c.state)
                                        << (c.standard ? " standard" : " staged") << " rows " << c.rows);
        // Both window classes are driven through their PeriodReportWindow base. Each case sets
        // every choice afresh, because a window keeps its choices between showings.
        PeriodReportWindow* w = c.daily ? static_cast<PeriodReportWindow*>(forms::get<Tform_rbb>())
                                        : static_cast<PeriodReportWindow*>(forms::get<Tform_wbb>());
        w->show();
        w->setKind(c.kind);
        w->setLines(c.lines);
        w->setState(c.state);
        w->setStandard(c.standard);
        w->setDates(c.from, c.to);
        // Overwriting the stored operator lets the check after the print see whether the run wrote
        // the logged-in name back.
        sql::exec(db(), "UPDATE 系统信息表 SET yhmc='nobody'");
        m_boxes.clear();
        const int runsBefore = printing.runs().size();
        const int stagedBefore = staged();
        const int startedBefore = m_started.size();

        w->SpeedButton1Click();

        // PeriodReport, built from the window's current choice, names the dataset, the query
        // window class and the total column that the run should have used.
        const PeriodReport report(w->choice());
        EXPECT_EQ(data()->dataset(report.dataset())->rowCount(), c.rows);
        // The daily window writes its one date as both ends. The period window writes from and to
        // as chosen, even when they are reversed.
        EXPECT_EQ(period(), dates::shortDate(c.from) + " " + dates::shortDate(c.daily ? c.from : c.to));
        QObject* target = forms::object(report.windowClass());
        // Only 报表设置 cases check the query window's total; the standard cases carry an empty
        // expected total.
        if (!c.standard) {
            const QString total = c.lines ? qobject_cast<queries::LineQueryWindow*>(target)->amountTotal()
                                          : qobject_cast<queries::HeaderQueryWindow*>(target)->amountTotal();
            EXPECT_EQ(total, c.total);
        }
        // With no rows, each mode shows its own wording and stops before printing, staging or
        // launching anything.
        if (c.rows == 0) {
            EXPECT_EQ(m_boxes.texts(),
                      QStringList{c.standard ? "对不起，暂时没有记录可以打印！" : "对不起，现在没有记录可以打印！"});
            EXPECT_EQ(printing.runs().size(), runsBefore);
            EXPECT_EQ(staged(), stagedBefore);
            EXPECT_EQ(m_started.size(), startedBefore);
            continue;
        }
        EXPECT_TRUE(m_boxes.events().isEmpty());
        EXPECT_EQ(sql::scalar(db(), "SELECT yhmc FROM 系统信息表").toString(), "超级管理员");
        if (c.standard) {
            ASSERT_EQ(printing.runs().size(), runsBefore + 1);
            EXPECT_EQ(printing.runs().last().report, c.report);
            EXPECT_EQ(printing.runs().last().rowsRead, c.rows);
            EXPECT_EQ(m_started.size(), startedBefore);
        } else {
            // Caption row, the rows, and the total row carrying the report's total where the printed columns
            // hold the total's column.
            const QString key =
                c.lines ? queries::lineQuery(c.kind).print.stagingKey : queries::headerQuery(c.kind).print.stagingKey;
            // The staging key plus "yw" selects the row of 打印初始表 whose columns 1 to 20 name the
            // printed fields. Whether the total's field is among them decides if a total row is
            // staged.
            const QSqlRecord names = sql::rows(db(), "SELECT * FROM 打印初始表 WHERE dyll=?", {key + "yw"}).first();
            bool withTotal = false;
            for (int i = 1; i <= 20; ++i)
                withTotal = withTotal || names.value(QString::number(i)).toString() == report.totalColumn();
            EXPECT_EQ(m_started.size(), startedBefore + 1);
            EXPECT_EQ(printing.runs().size(), runsBefore);
            if (!withTotal) {
                // Only the caption row and the data rows: for one row, two staged rows.
                EXPECT_EQ(staged(), stagedBefore + c.rows + 1);
                continue;
            }
            EXPECT_EQ(staged(), stagedBefore + c.rows + 2);
            const QSqlRecord last = sql::rows(db(), "SELECT * FROM 打印内容表 ORDER BY seq DESC LIMIT 1").first();
            // Column 1 of the total row holds the spaced caption. The total itself sits in
            // whichever of columns 2 to 20 prints the total's field.
            EXPECT_EQ(last.value("1").toString(), " 合  计");
            QStringList cells;
            for (int i = 2; i <= 20; ++i)
                cells << last.value(QString::number(i)).toString();
            EXPECT_TRUE(cells.contains(c.total)) << cells.join("|").toStdString();
        }
    }
}

TEST_F(PeriodReports, AFailingStatementShowsTheDatabaseMessageAfterThePeriodIsWritten) {
    testsupport::PrintRecorder printing;
    // Renaming the loss header table makes the loss header query fail while the rest of the set
    // keeps working.
    sql::exec(db(), "ALTER TABLE 损耗信息表 RENAME TO 损耗信息表_gone");
    auto* w = forms::get<Tform_rbb>();
    w->show();
    w->setKind(Member::Loss);
    w->setLines(false);
    w->setStandard(false);
    // No dates are set, so the daily window reports for today. That period is written even though
    // the query after it fails.
    w->SpeedButton1Click();
    ASSERT_EQ(m_boxes.boxes().size(), 1);
    EXPECT_TRUE(m_boxes.boxes().first().text.contains("损耗信息表")) << m_boxes.boxes().first().text.toStdString();
    EXPECT_EQ(period(), "2027-06-10 2027-06-10");
    // The operator is stamped before the query runs, so the failure does not undo it.
    EXPECT_EQ(sql::scalar(db(), "SELECT yhmc FROM 系统信息表").toString(), "超级管理员");
    EXPECT_TRUE(printing.runs().isEmpty());
    EXPECT_TRUE(m_started.isEmpty());
}

TEST_F(PeriodReports, ThePeriodReportFromTheMenuStagesAndShowingAgainResetsOnlyTheDates) {
    auto* w = forms::get<Tform_wbb>();
    // With the N70 right turned off, the command shows a warning and leaves the window hidden.
    sql::exec(db(), "UPDATE 用户权限表 SET pd='false' WHERE yhqx='N70'");
    main()->runCommand("N70");
    EXPECT_FALSE(w->isVisible());
    ASSERT_EQ(m_boxes.boxes().size(), 1);
    EXPECT_EQ(m_boxes.boxes().first().title, "警告");
    sql::exec(db(), "UPDATE 用户权限表 SET pd='true' WHERE yhqx='N70'");
    m_boxes.clear();

    main()->runCommand("N70");
    ASSERT_TRUE(w->isVisible());
    EXPECT_EQ(w->windowTitle(), platform::Application::title() + "【月报表】");
    // The main window stays disabled while the report window is open and is enabled again when the
    // window closes.
    EXPECT_FALSE(main()->isEnabled());
    // The default range is the 30 days up to today: 11 May to 10 June 2027.
    EXPECT_EQ(w->fromDate(), kToday.addDays(-30));
    EXPECT_EQ(w->toDate(), kToday);
    if (const QString dir = qEnvironmentVariable("QUERY_SHOTS"); !dir.isEmpty())
        w->grab().save(dir + "/wbb.png");

    // 出库报表, 单据, 未审核, 报表设置 chosen with the mouse.
    w->findChild<QRadioButton*>("RadioGroup1_1")->click();
    w->findChild<QRadioButton*>("RadioButton1")->click();
    w->findChild<QRadioButton*>("wsh")->click();
    w->findChild<QRadioButton*>("RadioGroup2_1")->click();
    const int before = staged();
    w->findChild<QPushButton*>("SpeedButton1")->click();
    // Staging gives the caption, CK-A's one row and the total row: 3 rows.
    EXPECT_EQ(staged(), before + 3);
    EXPECT_EQ(m_started.size(), 1);
    EXPECT_EQ(forms::get<Tform_ckcx>()->amountTotal(), "7.00");
    EXPECT_TRUE(m_boxes.events().isEmpty());

    w->findChild<QPushButton*>("BitBtn1")->click();
    EXPECT_FALSE(w->isVisible());
    EXPECT_TRUE(main()->isEnabled());

    // The next day: the range follows the clock, the choices stay.
    dates::Clock::set(QDateTime(kToday.addDays(1), QTime(9, 0)));
    main()->runCommand("N70");
    // Showing the window again recomputes the range from the new day, 12 May to 11 June, while
    // kind, style, state and mode keep their earlier values.
    EXPECT_EQ(w->fromDate(), kToday.addDays(-29));
    EXPECT_EQ(w->toDate(), kToday.addDays(1));
    const PeriodReport::Choice kept = w->choice();
    EXPECT_EQ(kept.kind, Member::GoodsOut);
    EXPECT_FALSE(kept.lines);
    EXPECT_EQ(kept.state, AuditFilter::Unaudited);
    EXPECT_FALSE(w->standard());
}

} // namespace
