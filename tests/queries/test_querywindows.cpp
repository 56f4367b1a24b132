#include "documents/documentsave.h"
#include "documents/goodsinwindow.h"
#include "documents/stockposting.h"
#include "documents/stocktake.h"
#include "documents/stocktakemodel.h"
#include "masterdata/finddialog.h"
#include "masterdata/goodslistwindow.h"
#include "printing/stagingform.h"
#include "printmanager/xlsxexport.h"
#include "queries/headerquery.h"
#include "queries/linequery.h"
#include "queries/zerostockwindow.h"
#include "queryfixture.h"
#include "shell/loginstate.h"
#include "tests/support/korvexfixture.h"
#include "tests/printmanager/xlsxread.h"
#include "tests/support/otherprogram.h"
#include "tests/support/printrecorder.h"
#include "tests/support/testsupport.h"

#include "common/dates.h"
#include "common/number.h"
#include "common/sql.h"
#include "common/sqlitefile.h"
#include "platform/application.h"
#include "platform/launcher.h"

#include <QCheckBox>
#include <QLabel>
#include <QRadioButton>
#include <QSqlQueryModel>
#include <QTemporaryDir>
#include <QToolButton>
#include <functional>

namespace {

using namespace queries;
using querytest::addDocument;

const QString pending = "RKD-2026-01-05-00001"; // the demo set's unaudited goods-in document

// The demo set on a fixed day, with print runners and the program starter recorded.
class QueryWindows : public KorvexFixture {
protected:
    void SetUp() override {
        KorvexFixture::SetUp();
        dates::Clock::set(QDateTime(QDate(2026, 3, 10), QTime(9, 0)));
        loginAsAdministrator();
        launcher::setStarter([this](const launcher::Start& s) {
            m_started << s.program;
            return true;
        });
        setStandardReportRunner([this](const PrintJob& j) { m_reports << j; });
        setStagingRunner([this](const PrintJob& j) {
            m_staged << j;
            m_stagedRows << data()->dataset(j.dataset)->rowCount();
        });
    }
    void TearDown() override {
        setStandardReportRunner({});
        setStagingRunner({});
        launcher::setStarter({});
        dates::Clock::reset();
        KorvexFixture::TearDown();
    }

    QSqlDatabase db() const { return data()->conn(); }
    template <class T = QWidget> static T* child(QWidget* w, const char* name) { return w->findChild<T*>(name); }
    static bool enabled(QWidget* w, const char* tool) { return child<QToolButton>(w, tool)->isEnabled(); }
    QVariant scalar(const QString& statement, const QVariantList& values = {}) const {
        return sql::scalar(db(), statement, values);
    }
    void setGranted(const QString& key, bool granted) {
        sql::exec(db(), "UPDATE 用户权限表 SET pd=? WHERE yhqx=?", {granted ? "true" : "false", key});
    }
    void grab(QWidget* w, const QString& name) {
        if (const QString dir = qEnvironmentVariable("QUERY_SHOTS"); !dir.isEmpty())
            w->grab().save(dir + "/" + name + ".png");
    }

    QStringList m_started;
    QList<PrintJob> m_reports, m_staged;
    QList<int> m_stagedRows;
};

TEST_F(QueryWindows, RefreshOnAnEmptyTableBeepsAndEndsItsStatusWithAStop) {
    const struct {
        const char* command;
        const char* window;
        const char* table;
        const char* status;
    } cases[] = {
        {"N41", "Tform_rkcx", "入库信息表", "0条记录,合计总金额0元。"},
        {"N42", "Tform_ckcx", "出库信息表", "0条记录,合计总金额0元。"},
        {"N44", "Tform_tkcx", "调库信息表", "0条记录,合计总金额0元。"},
        {"N102", "Tform_shcx", "损耗信息表", "0条记录,合计总金额0元。"},
        {"N107", "Tform_pdcx", "盘点信息表", "0条记录,合计:帐面金额0元, 实际金额0元,损溢金额0元。"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        main()->runCommand(c.command);
        auto* w = qobject_cast<HeaderQueryWindow*>(forms::object(c.window));
        ASSERT_NE(w, nullptr);
        // With rows: no beep, no stop.
        sql::exec(db(), QStringLiteral("DELETE FROM %1").arg(c.table));
        const QString key = QLatin1String(c.window) == QLatin1String("Tform_pdcx") ? "pdhm" : "djbh";
        sql::insertRow(db(), c.table, {{key, "X-1"}});
        int beeps = m_boxes.beeps();
        w->ToolButton13Click();
        EXPECT_EQ(m_boxes.beeps(), beeps);
        EXPECT_FALSE(w->status().endsWith("。"));
        sql::exec(db(), QStringLiteral("DELETE FROM %1").arg(c.table));
        beeps = m_boxes.beeps();
        w->ToolButton13Click();
        EXPECT_EQ(m_boxes.beeps(), beeps + 1);
        EXPECT_EQ(w->status(), c.status);
        EXPECT_EQ(w->rowCount(), 0);
        w->close();
    }
}

TEST_F(QueryWindows, GoodsInFromTheMenuToItsLinesDeleteAndPrint) {
    addDocument(db(), Member::GoodsIn, "RKD-2026-03-01-00001", "2026-03-01", "未审核", "总仓库",
                {{"0001", 2, 10}, {"0002", 3, 20}});
    main()->runCommand("N41");
    auto* w = forms::get<Tform_rkcx>();
    ASSERT_TRUE(w->isVisible());
    EXPECT_EQ(w->windowTitle(), platform::Application::title() + "【入库单查询】");
    EXPECT_FALSE(main()->isEnabled());
    // The 合计金额 column shows the set's two places: so does its total.
    const QString all = num::formatAmount(scalar("SELECT sum(hjje) FROM 入库信息表").toDouble(), 2);
    EXPECT_EQ(w->status(), "2条记录,合计总金额" + all + "元");
    EXPECT_TRUE(enabled(w, "ToolButton15"));
    grab(w, "rkcx");

    // Ticking the period box queries at once: the last 30 days hold the new document only.
    child<QCheckBox>(w, "CheckBox5")->click();
    EXPECT_EQ(w->status(), "1条记录,合计总金额30.00元");
    EXPECT_EQ(w->amountTotal(), "30.00");
    w->ToolButton12Click();
    EXPECT_EQ(w->rowCount(), 1);

    // 详表&S: the lines of the period with one goods code.
    w->setCriterion("CheckBox7", true, "0001");
    w->ToolButton15Click();
    auto* lines = forms::get<Tform_rkcx_qb>();
    ASSERT_TRUE(lines->isVisible());
    EXPECT_EQ(lines->windowTitle(), "入库单查询详细");
    EXPECT_FALSE(w->isEnabled());
    EXPECT_EQ(lines->status(), "1条记录,合计总数量2, 合计总金额10.00元");
    EXPECT_EQ(lines->amountTotal(), "10.00");
    grab(lines, "rkcx_qb");

    // Deleting one of the document's two lines: the header's totals follow, the list shows the criteria again.
    lines->setCurrentRow(0);
    m_boxes.script(dialogs::Button::Ok);
    lines->ToolButton3Click();
    EXPECT_EQ(m_boxes.texts().last(), "此条记录已成功被删除！");
    EXPECT_DOUBLE_EQ(scalar("SELECT hjje FROM 入库信息表 WHERE djbh='RKD-2026-03-01-00001'").toDouble(), 20);
    EXPECT_DOUBLE_EQ(scalar("SELECT hjsl FROM 入库信息表 WHERE djbh='RKD-2026-03-01-00001'").toDouble(), 3);
    EXPECT_EQ(lines->rowCount(), 0);
    EXPECT_FALSE(enabled(lines, "ToolButton3"));

    // Printing: the face explains, an empty list prints nothing.
    m_boxes.clear();
    lines->ToolButton10Click();
    ASSERT_EQ(m_boxes.boxes().size(), 1);
    EXPECT_EQ(m_boxes.boxes().first().title, "打印提示");
    lines->N1Click();
    lines->N2Click();
    EXPECT_EQ(m_boxes.texts().mid(1),
              QStringList({"对不起，暂时没有记录可以打印！", "对不起，现在没有记录可以打印！"}));
    EXPECT_TRUE(m_reports.isEmpty());
    EXPECT_TRUE(m_staged.isEmpty());

    // With rows: operator and period written when the menu opens, then the staging with the listed rows.
    sql::exec(db(), "UPDATE 系统信息表 SET yhmc=''");
    lines->ToolButton13Click();
    lines->PopupMenurkcx_qbPopup();
    EXPECT_EQ(scalar("SELECT yhmc FROM 系统信息表").toString(), "超级管理员");
    EXPECT_EQ(scalar("SELECT date1 || ' ' || date2 FROM 日期表").toString(), "2026-02-08 2026-03-10");
    lines->N2Click();
    ASSERT_EQ(m_staged.size(), 1);
    EXPECT_EQ(m_staged.first().stagingKey, "hprk");
    EXPECT_EQ(m_staged.first().stagingAction, "Acthprk1Execute");
    EXPECT_EQ(m_stagedRows.first(), scalar("SELECT count(*) FROM 入库信息详表").toInt());
    EXPECT_EQ(m_staged.first().totals, QStringList{lines->amountTotal()});
    lines->N1Click();
    ASSERT_EQ(m_reports.size(), 1);
    EXPECT_EQ(m_reports.first().report, "rehprk1");

    // Leaving: the line window gives the header window back, 退出&X the main window.
    lines->ToolButton11Click();
    EXPECT_TRUE(w->isEnabled());
    w->PopupMenurkcxPopup();
    w->N2Click();
    ASSERT_EQ(m_staged.size(), 2);
    EXPECT_EQ(m_staged.last().stagingKey, "rkcx");
    EXPECT_EQ(m_staged.last().totals, QStringList{"30.00"}) << "the header window keeps the totals of its last count";
    w->ToolButton11Click();
    EXPECT_FALSE(w->isVisible());
    EXPECT_TRUE(main()->isEnabled());
}

TEST_F(QueryWindows, HeaderRefusalsAndAuditRadios) {
    main()->runCommand("N41");
    auto* w = forms::get<Tform_rkcx>();
    // Changing the sort text of the goods-in window queries at once.
    addDocument(db(), Member::GoodsIn, "RKD-0", "2026-03-01", "未审核", "总仓库", {{"0001", 1, 99999}});
    child<QComboBox>(w, "ComboBox4")->setCurrentText("合计金额");
    child<QRadioButton>(w, "radiorkcx2")->click();
    EXPECT_EQ(w->currentRecord().value("djbh").toString(), "RKD-0");
    // Only the goods code ticked: refused.
    w->setCriterion("CheckBox7", true, "0001");
    w->ToolButton12Click();
    EXPECT_EQ(m_boxes.texts().last(), "请选择要查询的字段。（注：在要选择的字段前打√）！");
    // 已审核 lists at once and disables 修改 and 删除; an empty list then refuses them with the audited texts.
    w->setAuditState(AuditFilter::Audited);
    EXPECT_EQ(w->rowCount(), 0);
    EXPECT_EQ(w->status(), "0条记录,合计总金额0元");
    EXPECT_FALSE(enabled(w, "ToolButton2"));
    w->setAuditState(AuditFilter::All);
    EXPECT_TRUE(enabled(w, "ToolButton3"));
    w->ToolButton9Click(); // a row is current: viewing works
    auto* entry = forms::get<Tform_hprk>();
    EXPECT_EQ(entry->windowTitle(), "入库单查询详细");
    entry->close();
    EXPECT_TRUE(w->isEnabled());
    // A quote in a criterion is a plain value.
    w->setCriterion("CheckBox1", true, "RKD'");
    w->ToolButton12Click();
    EXPECT_EQ(w->status(), "0条记录,合计总金额0元");
    w->ToolButton3Click();
    EXPECT_EQ(m_boxes.texts().last(), "此单据已经审核,不可以删除，如需删除已审核单据，请到【数据库维护】中删除！");
    w->ToolButton2Click();
    EXPECT_EQ(m_boxes.texts().last(), "此单据已经审核,不可以修改！");
}

TEST_F(QueryWindows, EditOpensTheGoodsInWindowAndLeavingRefreshes) {
    main()->runCommand("N41");
    auto* w = forms::get<Tform_rkcx>();
    w->setCriterion("CheckBox1", true, pending);
    w->ToolButton12Click();
    ASSERT_EQ(w->rowCount(), 1);
    w->ToolButton2Click();
    auto* entry = forms::get<Tform_hprk>();
    ASSERT_TRUE(entry->isVisible());
    EXPECT_EQ(entry->windowTitle(), "入库单查询修改");
    EXPECT_EQ(child<QLineEdit>(entry, "Edit3")->text(), pending);
    EXPECT_TRUE(child<QWidget>(entry, "Panel1")->isEnabled());
    EXPECT_FALSE(w->isEnabled());
    addDocument(db(), Member::GoodsIn, "RKD-X", "2026-03-01", "未审核", "总仓库", {{"0001", 1, 1}});
    entry->close();
    EXPECT_TRUE(w->isEnabled());
    EXPECT_EQ(w->rowCount(), 2) << "the refresh lists every document";
}

TEST_F(QueryWindows, ContractsOfTheNeighbours) {
    // The goods command shows the list only with the right.
    EXPECT_TRUE(main()->N27Click());
    EXPECT_TRUE(forms::get<Tform_hpzl>()->isVisible());
    forms::get<Tform_hpzl>()->close();
    setGranted("N27", false);
    EXPECT_FALSE(main()->N27Click());
    EXPECT_EQ(m_boxes.texts().last(), "你未被授权使用此功能！");

    // The operator stamp.
    sql::exec(db(), "UPDATE 系统信息表 SET yhmc='x'");
    main()->ActxtdyExecute();
    EXPECT_EQ(scalar("SELECT yhmc FROM 系统信息表").toString(), "超级管理员");

    // The entry window's load handler.
    auto* entry = forms::get<Tform_hprk>();
    child<QLineEdit>(entry, "Edit3")->setText(pending);
    entry->ActdisplayExecute();
    EXPECT_EQ(child<QComboBox>(entry, "ComboBox3")->currentText(), "总仓库");
    EXPECT_EQ(child<QLabel>(entry, "Label8")->text(),
              num::formatAmount(scalar("SELECT hjje FROM 入库信息表 WHERE djbh=?", {pending}).toDouble(), "0.00"));

    // The find call-back through the find dialog, and a caption that names no field.
    main()->runCommand("N41");
    auto* w = forms::get<Tform_rkcx>();
    w->openLines();
    auto* lines = forms::get<Tform_rkcx_qb>();
    lines->ToolButton12Click();
    auto* dialog = forms::get<Tform_gyscx>();
    ASSERT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->windowTitle(), "入库信息详细查询");
    EXPECT_FALSE(lines->isEnabled());
    EXPECT_THROW(lines->find({"无此字段", "=", "RKD"}), Failure) << "a caption naming no field builds no SQL";
    child<QComboBox>(dialog, "ComboBox1")->setCurrentText("单据编号");
    child<QComboBox>(dialog, "ComboBox2")->setCurrentText("like");
    child<QLineEdit>(dialog, "Edit1")->setText("RKD-2026-01");
    dialog->BitBtn1Click();
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_TRUE(lines->isEnabled());
    const qint64 n = scalar("SELECT count(*) FROM 入库信息详表 WHERE djbh=?", {pending}).toLongLong();
    EXPECT_EQ(lines->rowCount(), n);
    EXPECT_TRUE(lines->status().startsWith(QString::number(n) + "条记录,合计总数量"));
    lines->N3Click();
    EXPECT_TRUE(lines->remarkShown());
    grab(lines, "remark");
    EXPECT_EQ(lines->remark(), lines->currentRecord().value("rkbz").toString());
    lines->close();

    // The stocktake's view handler on the stocktake window.
    addDocument(db(), Member::Stocktake, "PD-1", "2026-03-02", "", "总仓库", {{"0001", 1, 5}});
    w->close();
    main()->runCommand("N107");
    auto* pd = forms::get<Tform_pdcx>();
    EXPECT_EQ(pd->status(), "1条记录,合计:帐面金额5.00元, 实际金额10.00元,损溢金额5.00元");
    pd->ToolButton2Click();
    QWidget* pddj = forms::window("Tform_pddj");
    EXPECT_EQ(pddj->windowTitle(), "盘点单查询详细");
    EXPECT_EQ(child<QLineEdit>(pddj, "Edit3")->text(), "PD-1");
    EXPECT_EQ(child<QLineEdit>(pddj, "Edit4")->text(), "2026-03-02");
    EXPECT_FALSE(pd->isEnabled());
    pddj->close();
}

TEST_F(QueryWindows, OtherKindsDeleteAndStocktakeTotals) {
    const struct {
        Member m;
        const char* command;
    } cases[] = {
        {Member::GoodsOut, "N42"}, {Member::Transfer, "N44"}, {Member::Loss, "N102"}, {Member::Stocktake, "N107"}};
    for (const auto& c : cases) {
        const HeaderQuery& h = headerQuery(c.m);
        addDocument(db(), c.m, "K-1", "2026-03-01", "未审核", "总仓库", {{"0001", 1, 4}, {"0002", 2, 6}});
        addDocument(db(), c.m, "K-2", "2026-03-02", "已审核", "总仓库", {{"0001", 1, 5}});
        main()->runCommand(c.command);
        auto* w = qobject_cast<HeaderQueryWindow*>(forms::window(h.className));
        ASSERT_TRUE(w && w->isVisible()) << c.command;
        EXPECT_EQ(w->windowTitle(), platform::Application::title() + "【" +
                                        h.className.mid(6, 2)
                                            .replace("ck", "出库")
                                            .replace("tk", "调库")
                                            .replace("sh", "损耗")
                                            .replace("pd", "盘点") +
                                        "单查询】");
        EXPECT_EQ(w->rowCount(), 2);
        grab(w, h.shortName);
        // The audited document is refused (the stocktake has no audit state and deletes it).
        w->setCurrentRow(1);
        if (c.m != Member::Stocktake) {
            w->ToolButton3Click();
            EXPECT_EQ(w->rowCount(), 2);
        }
        w->setCurrentRow(0);
        m_boxes.script(dialogs::Button::Ok);
        w->ToolButton3Click();
        EXPECT_EQ(m_boxes.texts().last(), "此张单据已成功被删除！");
        EXPECT_EQ(scalar(QString("SELECT count(*) FROM %1 WHERE %2='K-1'").arg(h.lineTable, h.key)).toInt(), 0);
        EXPECT_EQ(scalar("SELECT count(*) FROM 单据审核表 WHERE djbh='K-1'").toInt(), 0);
        EXPECT_EQ(w->rowCount(), 1);
        EXPECT_EQ(w->totals().value(0), "5.00") << "counted again after the delete";
        w->close();
        EXPECT_TRUE(main()->isEnabled());
    }
}

TEST_F(QueryWindows, StocktakeLinesKeepTheirOwnTotals) {
    addDocument(db(), Member::Stocktake, "PD-1", "2026-03-01", "", "总仓库", {{"0001", 1, 5}, {"0002", 1, 7}});
    main()->runCommand("N107");
    auto* w = forms::get<Tform_pdcx>();
    w->openLines();
    auto* lines = forms::get<Tform_pdcx_qb>();
    EXPECT_EQ(w->totals(), QStringList({"12.00", "24.00", "12.00"})) << "the criteria query writes the header's labels";
    ASSERT_TRUE(lines->find({"货品编码", "=", "0002"}));
    EXPECT_EQ(lines->totals(), QStringList({"7.00", "14.00", "7.00"}));
    EXPECT_EQ(w->totals(), QStringList({"12.00", "24.00", "12.00"})) << "a find leaves the header's labels";
    ASSERT_TRUE(lines->find({"货品编码", "=", "none"}));
    EXPECT_EQ(lines->status(), "0条记录,合计:帐面金额0元,实际金额0元,损溢金额0元。");
    EXPECT_GE(m_boxes.beeps(), 1);
    lines->close();
    // Opening the print menu queries with the criteria on screen before anything is printed.
    w->setCriterion("CheckBox1", true, "PD-none");
    w->PopupMenurkcxPopup();
    EXPECT_EQ(w->rowCount(), 0);
    EXPECT_EQ(w->totals(), QStringList({"0", "0", "0"}));
    EXPECT_EQ(scalar("SELECT date1 FROM 日期表").toString(), "0000-00-00");
}

// The totals a clerk reads are the decimal sums of the amounts as stored: 31 goods-in whose binary sum, added in the
// order written, is 762.541000000001.
TEST_F(QueryWindows, TotalsAreTheDecimalSumsOfTheStoredAmounts) {
    const double amounts[] = {73.1,  88.29, 31.9, 29.9,  50.2,  69.3, 80.9,  15.038, 1.941,  39.38, 1.74,
                              0.367, 1.423, 0.63, 67.58, 26.7,  32.0, 45.6,  0.19,   14.479, 0.2,   0.2,
                              1.808, 1.8,   0.84, 1.98,  0.445, 1.47, 51.09, 0.85,   31.2};
    {
        sql::Transaction tx(db());
        int n = 0;
        for (double je : amounts)
            addDocument(db(), Member::GoodsIn, QString("RKD-2026-03-01-%1").arg(++n, 5, 10, QChar('0')), "2026-03-01",
                        "已审核", "总仓库", {{"0001", 1, je}});
        tx.commit();
    }
    main()->runCommand("N41");
    auto* w = forms::get<Tform_rkcx>();
    child<QCheckBox>(w, "CheckBox5")->click(); // the last 30 days: these documents alone
    // The exact 762.541, shown to the two places of the 合计金额 column.
    EXPECT_EQ(w->status(), "31条记录,合计总金额762.54元");
    EXPECT_EQ(w->amountTotal(), "762.54");
    w->openLines();
    auto* lines = forms::get<Tform_rkcx_qb>();
    EXPECT_EQ(lines->status(), "31条记录,合计总数量31, 合计总金额762.54元");
    EXPECT_EQ(lines->amountTotal(), "762.54");
}

// One total, one text: the status line, the hidden total the print takes and the printed total row show the same
// digits for the same rows, the exact sum rounded once to the places the 合计金额 column shows; the line list's
// quantity total, beside a column of plain numbers, is the exact sum written to 15 digits.
TEST_F(QueryWindows, TheStatusLineAndThePrintedTotalRowShowOneText) {
    const struct {
        const char* what;
        const char* mask;
        std::vector<double> amounts;
        const char* total;
    } cases[] = {
        {"past fifteen digits", "0.00", {123456789012345, 0.5}, "123456789012345.50"},
        {"figures of six places", "0.000000", {1234567890.12, 0.333333, 0.000001}, "1234567890.453334"},
        {"the same shown to two places", "0.00", {1234567890.12, 0.333333, 0.000001}, "1234567890.45"},
        {"half-cents shown to cents", "0.00", {495.375, 149.6, 123.85}, "768.83"},
    };
    main()->runCommand("N41");
    auto* w = forms::get<Tform_rkcx>();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        {
            sql::Transaction tx(db());
            sql::exec(db(), "DELETE FROM 入库信息表");
            sql::exec(db(), "DELETE FROM 入库信息详表");
            sql::exec(db(), "DELETE FROM 打印内容表");
            int n = 0;
            for (double je : c.amounts)
                addDocument(db(), Member::GoodsIn, QString("RKD-2026-03-01-%1").arg(++n, 5, 10, QChar('0')),
                            "2026-03-01", "已审核", "总仓库", {{"0001", 1, je}});
            tx.commit();
        }
        LoginState& state = LoginState::instance();
        state.setSetSettings(c.mask, state.sffs(), state.shf(), state.fkc());
        auto* box = child<QCheckBox>(w, "CheckBox5");
        box->setChecked(false);
        box->click(); // the last 30 days: these documents alone
        const QString count = QString::number(c.amounts.size());
        EXPECT_EQ(w->status(), count + "条记录,合计总金额" + c.total + "元");
        EXPECT_EQ(w->amountTotal(), c.total);

        // 报表设置 as the staging window stages it.
        m_staged.clear();
        w->N2Click();
        ASSERT_EQ(m_staged.size(), 1);
        Tform_dyty::stage(m_staged.first().stagingAction, m_staged.first().totals);
        const int column = sql::scalar(db(), "SELECT count(*) FROM 打印内容表").toInt(); // caption, rows, total
        ASSERT_EQ(column, int(c.amounts.size()) + 2);
        QStringList printed;
        for (const QSqlRecord& r : sql::rows(db(), "SELECT * FROM 打印内容表 ORDER BY seq DESC LIMIT 1"))
            for (int i = 2; i <= 20; ++i)
                if (!r.value(QString::number(i)).toString().isEmpty())
                    printed << r.value(QString::number(i)).toString();
        EXPECT_EQ(printed, QStringList{c.total}) << "the printed total row";

        // The lines of the same documents: the quantity total is plain, the amount total to the column's places.
        w->openLines();
        auto* lines = forms::get<Tform_rkcx_qb>();
        EXPECT_EQ(lines->status(), count + "条记录,合计总数量" + count + ", 合计总金额" + c.total + "元");
        EXPECT_EQ(lines->amountTotal(), c.total);
        lines->close();
    }
}

// A quantity total past what a double tells apart at fifteen digits: the exact sum 8141340087397985.4 reads
// 8141340087397990, not the 8141340087397980 of its nearest double, a tie rounded to even.
TEST_F(QueryWindows, AQuantityTotalIsTheExactSumWrittenToFifteenDigits) {
    {
        sql::Transaction tx(db());
        sql::exec(db(), "DELETE FROM 入库信息表");
        sql::exec(db(), "DELETE FROM 入库信息详表");
        for (int n = 1; n <= 11; ++n)
            addDocument(db(), Member::GoodsIn, QString("RKD-2026-03-01-%1").arg(n, 5, 10, QChar('0')), "2026-03-01",
                        "已审核", "总仓库", {{"0001", n <= 10 ? 814134008739798 : 5.4, 1}});
        tx.commit();
    }
    main()->runCommand("N41");
    auto* w = forms::get<Tform_rkcx>();
    child<QCheckBox>(w, "CheckBox5")->click();
    w->openLines();
    auto* lines = forms::get<Tform_rkcx_qb>();
    EXPECT_EQ(lines->status(), "11条记录,合计总数量8141340087397990, 合计总金额11.00元");
}

TEST_F(QueryWindows, LongListsAreFetchedAsTheGridMoves) {
    {
        sql::Transaction tx(db());
        for (int i = 0; i < 6000; ++i)
            sql::exec(db(), "INSERT INTO 出库信息表 (djbh, rdrq, hjje, shbz) VALUES (?, '2026-03-01', 1, '已审核')",
                      {QString("CKD-%1").arg(i, 5, 10, QChar('0'))});
        tx.commit();
    }
    main()->runCommand("N42");
    auto* w = forms::get<Tform_ckcx>();
    EXPECT_EQ(w->status(), "6000条记录,合计总金额6000.00元");
    EXPECT_LT(w->rowCount(), 6000);
    w->ToolButton16Click();
    EXPECT_EQ(w->rowCount(), 6000);
    EXPECT_EQ(w->currentRecord().value("djbh").toString(), "CKD-05999");
}

// Another clerk's program on the set of a list shown elsewhere: saves a goods-in for the audit centre, posts the
// queued goods-in it is told of, and ends a count of every stock row; it reports each and, last, how often it
// waited for a lock on the set.
TEST(ListedSetClerk, SavesPostsAndEndsACount) {
    const QStringList args = testsupport::childArguments();
    if (args.value(0) != "clerk")
        GTEST_SKIP() << "run by QueryWindows.ALongListShownPartScrolledLeavesTheSetToTheOtherClerks";
    SqliteFile::setBusyTimeout(3000); // a hang guard: the list holds nothing, so nothing is waited for
    const SqliteFile set = SqliteFile::open(args.at(1));
    using namespace documents;
    Draft d;
    d.number = "RKD-2026-03-10-00001";
    d.partner = "青禾文具";
    d.warehouse = "总仓库";
    d.date = "2026-03-10";
    d.operatorName = "超级管理员";
    d.lines = {DraftLine{"A4复印纸", "0001", "", "", "", 5, 19.5, 97.5, "", ""}};
    const SaveOutcome saved = DocumentSave::saveNew(set.db(), kind(Kind::GoodsIn), d, {SaveMode::AfterAudit});
    testsupport::report(saved.status == SaveOutcome::Saved ? QStringLiteral("saved")
                                                           : QStringLiteral("failed ") + saved.text);
    try {
        const PostResult posted = StockPosting::postQueued(set.db(), args.at(2), QStringLiteral("入库单据"), true);
        testsupport::report(posted.status == PostResult::Posted ? QStringLiteral("posted")
                                                                : QStringLiteral("failed ") + posted.message);
        StocktakeModel count;
        count.setListing(Stocktake::listing(set.db(), {}, "0.00"));
        count.startCount("0.00", "2026-03-10");
        const Stocktake::EndResult ended = Stocktake::endAndPost(
            set.db(), {"PDD-2026-03-10-00001", 1, "2026-03-10", "超级管理员"}, count.count(), "0.00", true);
        testsupport::report(ended.status == Stocktake::EndStatus::Ended ? QStringLiteral("ended")
                                                                        : QStringLiteral("failed end"));
    } catch (const sql::Error& e) {
        testsupport::report(QStringLiteral("failed ") + e.text());
    }
    testsupport::report(QStringLiteral("waits %1").arg(set.busyWaits()));
}

// A list of more than 5,000 documents shown and scrolled a little holds nothing on the set: the other clerk's save,
// posting and end of a count land without waiting for it. Scrolled to its end, the list shows every document it
// listed, the posted one as posted; its status stays that of the listing, and 刷新 takes in the new document.
TEST_F(QueryWindows, ALongListShownPartScrolledLeavesTheSetToTheOtherClerks) {
    const QString queued = "RKD-2026-03-09-00009";
    {
        sql::Transaction tx(db());
        sql::Statement insert(db(),
                              "INSERT INTO 入库信息表 (djbh, rdrq, hjje, shbz) VALUES (?, '2026-03-01', 1, '已审核')");
        for (int i = 0; i < 6000; ++i)
            insert.run(QString("RKD-L-%1").arg(i, 5, 10, QChar('0')));
        tx.commit();
    }
    addDocument(db(), Member::GoodsIn, queued, "2026-03-09", "未审核", "总仓库", {{"0001", 2, 10}}); // listed last
    QStringList listed;
    for (const QVariantList& r : sql::rowValues(db(), "SELECT djbh FROM 入库信息表 ORDER BY seq"))
        listed << r.at(0).toString();
    main()->runCommand("N41");
    auto* w = forms::get<Tform_rkcx>();
    const QString status = w->status();
    ASSERT_TRUE(status.startsWith(QString::number(listed.size()) + "条记录")) << status.toStdString();
    w->setCurrentRow(w->rowCount() - 1);
    w->ToolButton6Click();
    ASSERT_GT(w->currentRow(), 0);
    ASSERT_LT(w->rowCount(), listed.size());

    testsupport::OtherProgram other("ListedSetClerk.SavesPostsAndEndsACount", {"clerk", data()->filePath(), queued});
    EXPECT_EQ(other.waitFor("saved"), "");
    EXPECT_EQ(other.waitFor("posted"), "");
    EXPECT_EQ(other.waitFor("ended"), "");
    EXPECT_EQ(other.waitFor("waits "), "0") << "the other program waited for the list";
    EXPECT_EQ(other.finish(), 0) << other.reports().join(" / ").toStdString();

    w->ToolButton16Click();
    ASSERT_EQ(w->rowCount(), listed.size());
    for (int r = 0; r < w->rowCount(); ++r)
        ASSERT_EQ(w->dataset()->record(r).value("djbh").toString(), listed.at(r)) << r;
    EXPECT_EQ(w->currentRecord().value("djbh").toString(), queued);
    EXPECT_EQ(w->currentRecord().value("shbz").toString(), "已审核");
    EXPECT_EQ(w->status(), status);
    w->ToolButton13Click();
    EXPECT_TRUE(w->status().startsWith(QString::number(listed.size() + 1) + "条记录")) << w->status().toStdString();
    w->ToolButton16Click();
    EXPECT_EQ(w->currentRecord().value("djbh").toString(), "RKD-2026-03-10-00001");
}

// A long list shown part-scrolled while another program changes rows it listed but has not shown yet: scrolled to
// its end it shows no row outside its own condition, its status line no longer claims the listing's count and sums
// but says the list has changed, and 刷新 lists the set as it is now. For the header list, a line list found by
// warehouse and the zero-stock list.
TEST_F(QueryWindows, AListChangedByAnotherProgramShowsOnlyWhatMatchesAndSaysSo) {
    {
        sql::Transaction tx(db());
        sql::Statement header(db(),
                              "INSERT INTO 入库信息表 (djbh, rdrq, hjje, shbz) VALUES (?, '2026-03-01', ?, '已审核')");
        sql::Statement line(db(), "INSERT INTO 入库信息详表 (djbh, rdrq, bm, sl, je, ckmc, shbz) "
                                  "VALUES (?, '2026-03-01', '0001', 1, ?, 'W1', '未审核')");
        sql::Statement stock(db(), "INSERT INTO 库存信息表 (bm, ckmc, sl, je) VALUES (?, 'W1', 0, 0)");
        for (int i = 0; i < 6000; ++i) {
            const QString number = QString("RKD-L-%1").arg(i, 5, 10, QChar('0'));
            header.run(number, 30.0 + i % 7);
            for (int l = 0; l < 2; ++l)
                line.run(number, 1.5);
            stock.run(QString("Z%1").arg(i, 5, 10, QChar('0')));
        }
        tx.commit();
    }
    testsupport::OtherConnection otherProgram(data()->filePath());
    const QSqlDatabase other = otherProgram.db();
    struct Case {
        const char* name;
        std::function<QueryWindow*()> list;             // lists, shows the first rows
        std::function<void()> change;                   // the other program's change to rows listed but not shown
        std::function<bool(const QSqlRecord&)> matches; // the list's own condition
        std::function<void(QueryWindow*)> refresh;
        QString refreshedCount; // the status line's start after 刷新
    };
    const auto findW1 = [] {
        auto* w = forms::get<Tform_rkcx_qb>();
        w->show();
        w->find({"收货仓库", "=", "W1"});
        return w;
    };
    const Case cases[] = {
        {"header list: rows deleted, an amount changed",
         [&] {
             main()->runCommand("N41");
             return forms::get<Tform_rkcx>();
         },
         [&] {
             sql::run(other, "DELETE FROM 入库信息表 WHERE djbh >= 'RKD-L-05900' AND djbh LIKE 'RKD-L-%'");
             sql::run(other, "UPDATE 入库信息表 SET hjje = 99999 WHERE djbh = 'RKD-L-05000'");
         },
         [](const QSqlRecord& r) { return r.value("djbh").toString() < "RKD-L-05900"; },
         [](QueryWindow* w) { static_cast<Tform_rkcx*>(w)->ToolButton13Click(); },
         QString::number(scalar("SELECT count(*) FROM 入库信息表").toInt() - 100) + "条记录"},
        {"line list of W1: W1 renamed on some lines, a document's lines deleted", findW1,
         [&] {
             sql::run(other,
                      "UPDATE 入库信息详表 SET ckmc = 'W2' WHERE djbh >= 'RKD-L-04000' AND djbh < 'RKD-L-04100'");
             sql::run(other, "DELETE FROM 入库信息详表 WHERE djbh = 'RKD-L-05555'");
         },
         [](const QSqlRecord& r) { return r.value("ckmc").toString() == "W1"; }, [&](QueryWindow*) { findW1(); },
         QString::number(12000 - 200 - 2) + "条记录"},
        {"zero stock: one row given stock",
         [&] {
             main()->runCommand("N50");
             return forms::get<Tform_lkccx>();
         },
         [&] { sql::run(other, "UPDATE 库存信息表 SET sl = 5, je = 50 WHERE bm = 'Z05001'"); },
         [](const QSqlRecord& r) { return r.value("sl").toDouble() == 0; },
         [](QueryWindow* w) { static_cast<Tform_lkccx*>(w)->ToolButton13Click(); },
         QString::number(scalar("SELECT count(*) FROM 库存信息表 WHERE sl = 0").toInt() - 1) + "条记录"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QueryWindow* w = c.list();
        ASSERT_TRUE(w);
        const QString listed = w->status();
        ASSERT_LT(w->rowCount(), 5000) << "shown part-scrolled";
        w->ToolButton6Click();
        c.change();
        w->ToolButton16Click();
        for (int r = 0; r < w->rowCount(); ++r)
            ASSERT_TRUE(c.matches(w->dataset()->record(r))) << "row " << r << " no longer matches";
        EXPECT_NE(w->status(), listed) << "the status line still claims the listing";
        EXPECT_TRUE(w->status().contains("刷新")) << w->status().toStdString();
        c.refresh(w);
        EXPECT_TRUE(w->status().startsWith(c.refreshedCount)) << w->status().toStdString();
        w->close();
    }
}

// The line list of W1 shown part-scrolled while the document a page edge cuts is posted (its audit state is neither
// in the list's condition nor summed): scrolled to its end, the list does not show the document half unposted,
// half posted under the listing's status, but says it changed; whether another program posted it or the clerk in
// another window of this one. A change to another table leaves the status as listed.
TEST_F(QueryWindows, ADocumentPostedAcrossAPageEdgeIsTold) {
    {
        sql::Transaction tx(db());
        sql::Statement line(db(), "INSERT INTO 入库信息详表 (djbh, rdrq, bm, sl, je, ckmc, shbz) "
                                  "VALUES (?, '2026-03-01', '0001', 1, 1.5, 'W1', '未审核')");
        for (int i = 0; i < 12000; ++i) // three lines a document: a page edge cuts one
            line.run(QString("RKD-L-%1").arg(i / 3, 5, 10, QChar('0')));
        tx.commit();
    }
    testsupport::OtherConnection otherProgram(data()->filePath());
    const QSqlDatabase other = otherProgram.db();
    struct Case {
        const char* name;
        QSqlDatabase by;
        const char* change; // ? is the document the page edge cuts
        bool told;
    };
    const Case cases[] = {
        {"posted by another program", other, "UPDATE 入库信息详表 SET shbz = '已审核' WHERE djbh = ?", true},
        {"posted in another window of this program", db(), "UPDATE 入库信息详表 SET shbz = '已审核' WHERE djbh = ?",
         true},
        {"another table changed", other, "UPDATE 货品信息表 SET bz = ? WHERE bm = '0001'", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* w = forms::get<Tform_rkcx_qb>();
        w->show();
        w->find({"收货仓库", "=", "W1"});
        const QString listed = w->status();
        ASSERT_TRUE(listed.startsWith("12000条记录")) << listed.toStdString();
        w->setCurrentRow(w->rowCount() - 1);
        w->ToolButton6Click();
        const int shown = w->rowCount();
        ASSERT_LT(shown, 5000) << "shown part-scrolled";
        ASSERT_NE(shown % 3, 0) << "the page edge cuts a document";
        sql::run(c.by, c.change, {w->dataset()->record(shown - 1).value("djbh").toString()});
        w->ToolButton16Click();
        ASSERT_EQ(w->rowCount(), 12000);
        EXPECT_EQ(w->status(), c.told ? sql::listChangedText() : listed);
        sql::run(other, "UPDATE 入库信息详表 SET shbz = '未审核'");
        w->close();
    }
}

// A short line list (303 lines, read whole as it is listed) shown on its first screen while another program posts a
// document whose lines it shows: scrolled to its end, or at 最后, the status line says the list changed, as a long
// list's does; a change to another table leaves the status as listed.
TEST_F(QueryWindows, AShortListSaysItChangedByItsEnd) {
    {
        sql::Transaction tx(db());
        sql::Statement line(db(), "INSERT INTO 入库信息详表 (djbh, rdrq, bm, sl, je, ckmc, shbz) "
                                  "VALUES (?, '2026-03-01', '0001', 1, 1.5, 'W1', '未审核')");
        for (int i = 0; i < 303; ++i)
            line.run(QString("RKD-S-%1").arg(i / 3, 5, 10, QChar('0')));
        tx.commit();
    }
    testsupport::OtherConnection otherProgram(data()->filePath());
    const QSqlDatabase other = otherProgram.db();
    struct Case {
        const char* name;
        const char* change; // ? is a document shown
        bool told;
    };
    const Case cases[] = {
        {"a document shown posted", "UPDATE 入库信息详表 SET shbz = '已审核' WHERE djbh = ?", true},
        {"another table changed", "UPDATE 货品信息表 SET bz = ? WHERE bm = '0001'", false},
    };
    for (const Case& c : cases) {
        for (const bool scrolled : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (scrolled ? ", scrolled to the end" : ", 最后"));
            auto* w = forms::get<Tform_rkcx_qb>();
            w->show();
            w->find({"收货仓库", "=", "W1"});
            const QString listed = w->status();
            ASSERT_TRUE(listed.startsWith("303条记录")) << listed.toStdString();
            sql::run(other, c.change, {w->dataset()->record(3).value("djbh").toString()});
            if (scrolled) {
                while (w->dataset()->canFetchMore())
                    w->dataset()->fetchMore();
            } else {
                w->ToolButton16Click();
            }
            EXPECT_EQ(w->dataset()->rowCount(), 303);
            EXPECT_EQ(w->status(), c.told ? sql::listChangedText() : listed);
            sql::run(other, "UPDATE 入库信息详表 SET shbz = '未审核'");
            w->close();
        }
    }
}

// A list that finds, as it is printed, that a document it shows was voided by another clerk since it was listed
// says so on every printout, as its status line does: the standard report under its rows in red, the page staged for
// 报表设置 on a line of its own under them, and so the workbook the print manager makes of that page. A list whose
// rows did not change (another table did) prints as it always did, with no note.
TEST_F(QueryWindows, AChangedListSaysSoOnItsPrintouts) {
    const auto seed = [this] {
        sql::Transaction tx(db());
        sql::exec(db(), "DELETE FROM 入库信息详表 WHERE ckmc = 'W1'");
        sql::Statement line(db(), "INSERT INTO 入库信息详表 (djbh, rdrq, bm, sl, je, ckmc, shbz) "
                                  "VALUES (?, '2026-03-01', '0001', 1, 1.5, 'W1', '未审核')");
        for (int i = 0; i < 303; ++i)
            line.run(QString("RKD-P-%1").arg(i / 3, 5, 10, QChar('0')));
        tx.commit();
    };
    testsupport::OtherConnection otherClerk(data()->filePath());
    testsupport::PrintRecorder recorder;
    Tform_dyty printing; // the program's own print runners: reports to the recorder, staged rows to 打印内容表
    QTemporaryDir folder;
    const QString note = sql::listChangedText();
    struct Case {
        const char* name;
        const char* change; // ? is a document shown
        bool noted;
    };
    const Case cases[] = {
        {"a document shown voided", "DELETE FROM 入库信息详表 WHERE djbh = ?", true},
        {"another table changed", "UPDATE 货品信息表 SET bz = ? WHERE bm = '0001'", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        seed();
        auto* w = forms::get<Tform_rkcx_qb>();
        w->show();
        w->find({"收货仓库", "=", "W1"});
        ASSERT_TRUE(w->status().startsWith("303条记录")) << w->status().toStdString();
        sql::run(otherClerk.db(), c.change, {w->dataset()->record(3).value("djbh").toString()});

        // 打印: the standard report.
        reports::clearRecordedRuns();
        w->N1Click();
        ASSERT_EQ(recorder.runs().size(), 1);
        QList<QColor> noteColours;
        for (const canvas::Page& page : recorder.runs().first().model.document.pages)
            for (const canvas::PageOp& op : page.ops)
                if (op.kind == canvas::PageOp::Text && op.text == note)
                    noteColours << op.colour;
        EXPECT_EQ(noteColours, c.noted ? QList<QColor>{QColor(Qt::red)} : QList<QColor>{}) << "打印";

        // 报表设置: the staged page, and the workbook the print manager writes of it.
        sql::exec(db(), "DELETE FROM 打印内容表");
        w->N2Click();
        QList<QStringList> staged;
        for (const QSqlRecord& r : sql::rows(db(), "SELECT * FROM 打印内容表 ORDER BY seq")) {
            QStringList cells;
            for (int i = 1; i <= 20; ++i)
                cells << r.value(QString::number(i)).toString();
            while (!cells.isEmpty() && cells.last().isEmpty())
                cells.removeLast();
            staged << cells;
        }
        ASSERT_GE(staged.size(), 2) << "报表设置 staged nothing";
        const auto notedRows = [&](const QList<QStringList>& rows) {
            return std::count_if(rows.begin(), rows.end(), [&](const QStringList& r) { return r.contains(note); });
        };
        EXPECT_EQ(notedRows(staged), c.noted ? 1 : 0) << "报表设置";
        if (c.noted)
            EXPECT_EQ(staged.last(), QStringList{note}) << "the note under the rows and their total";
        const xlsxread::Sheet sheet =
            xlsxread::readXlsx(qxprinter::XlsxExport::write(staged, "hprk", folder.path()));
        EXPECT_EQ(std::count(sheet.cells.begin(), sheet.cells.end(), note), c.noted ? 1 : 0) << "Excel";
        if (c.noted)
            EXPECT_EQ(sheet.cells.value(QString("A%1").arg(staged.size())), note);

        sql::exec(db(), "DELETE FROM 打印内容表");
        w->close();
    }
}

// A page that cannot be read says why, and the list does not end silently: the status line no longer claims the
// listing's count, and 刷新 reads the list again.
TEST_F(QueryWindows, APageThatCannotBeReadSaysWhy) {
    {
        sql::Transaction tx(db());
        sql::Statement header(db(),
                              "INSERT INTO 出库信息表 (djbh, rdrq, hjje, shbz) VALUES (?, '2026-03-01', 1, '已审核')");
        for (int i = 0; i < 6000; ++i)
            header.run(QString("CKD-%1").arg(i, 5, 10, QChar('0')));
        tx.commit();
    }
    main()->runCommand("N42");
    auto* w = forms::get<Tform_ckcx>();
    const QString listed = w->status();
    const int shown = w->rowCount();
    ASSERT_LT(shown, 6000);
    testsupport::OtherConnection otherProgram(data()->filePath());
    sql::exec(otherProgram.db(), "ALTER TABLE 出库信息表 RENAME TO 出库信息表_旧");
    m_boxes.clear();
    w->ToolButton16Click();
    QCoreApplication::processEvents();
    ASSERT_EQ(m_boxes.texts().size(), 1) << "no message said why the list ended";
    EXPECT_NE(w->status(), listed);
    sql::exec(otherProgram.db(), "ALTER TABLE 出库信息表_旧 RENAME TO 出库信息表");
    w->ToolButton13Click();
    w->ToolButton16Click();
    EXPECT_EQ(w->rowCount(), scalar("SELECT count(*) FROM 出库信息表").toInt());
    EXPECT_EQ(w->status(), listed);
}

TEST_F(QueryWindows, LineDeleteChecksTheRight) {
    main()->runCommand("N41");
    forms::get<Tform_rkcx>()->openLines();
    auto* lines = forms::get<Tform_rkcx_qb>();
    const int before = scalar("SELECT count(*) FROM 入库信息详表").toInt();
    setGranted("N41", false);
    lines->setCurrentRow(0);
    lines->ToolButton3Click();
    EXPECT_EQ(m_boxes.texts().last(), "你未被授权使用此功能！");
    EXPECT_EQ(scalar("SELECT count(*) FROM 入库信息详表").toInt(), before);
}

} // namespace
