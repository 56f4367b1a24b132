/*
 * Tests the settings service and its two windows. Pure mapping functions turn the 系统信息表 row into
 * page values and turn controls back into column text. SetSettings writes that row and purges
 * listed tables. The windows are driven through their buttons. Service tests use a temporary
 * account set from TempAccountSet. Window tests use the shell fixture, log in as administrator
 * first and read message boxes through m_boxes, checking both the stored row and the live login
 * state after a save.
 */
#include "shell/setsettings.h"
#include "shell/setsettingswindow.h"
#include "shell/companyinfowindow.h"
#include "tests/support/korvexfixture.h"

#include "common/schema.h"
#include "common/sql.h"

#include <QCheckBox>
#include <QPlainTextEdit>
#include <QRadioButton>

using namespace setsettings;

namespace {

// sfgz and gzqx count as true only for the exact lower-case text "true", so "TRUE" and "yes" read
// as false. hpcx "hz" selects Name and "py" selects Pinyin; anything else, empty included, falls
// back to Code.
TEST(SetSettingsMapping, RowToControls) {
    const struct {
        QString sfgz, gzqx, hpcx;
        SystemPage page;
    } system[] = {
        {"true", "true", "hz", {true, true, Search::Name}},
        {"false", "false", "py", {false, false, Search::Pinyin}},
        {"", "TRUE", "bm", {false, false, Search::Code}},
        {"yes", "", "", {false, false, Search::Code}},
    };
    for (const auto& c : system)
        EXPECT_EQ(systemPageOf(c.sfgz, c.gzqx, c.hpcx), c.page) << c.sfgz.toStdString() << c.hpcx.toStdString();

    // xsdcd maps to a decimals count only when it is "0", or "0." followed by one to six zeros.
    // For example, "0.00" gives "2" and "0.000000" gives "6", while seven zeros or a grouped mask
    // give nullopt. sffs is true only for "1", and fkc only for "true".
    const struct {
        QString xsdcd, sffs, fkc;
        SetPage page;
    } set[] = {
        {"0", "0", "true", {"0", false, true}},
        {"0.00", "1", "false", {"2", true, false}},
        {"0.000000", "", "", {"6", false, false}},
        {"0.0000000", "0", "true", {std::nullopt, false, true}},
        {"#,##0.00", "2", "1", {std::nullopt, false, false}},
    };
    for (const auto& c : set)
        EXPECT_EQ(setPageOf(c.xsdcd, c.sffs, c.fkc), c.page) << c.xsdcd.toStdString();
}

// For a count from 0 to 6, maskFor builds "0." followed by that many zeros, so "3" gives "0.000"
// and "0" gives just "0". A count of "8", an empty count or one with a leading space keeps the
// stored mask unchanged.
TEST(SetSettingsMapping, ControlsToRow) {
    const struct {
        QString decimals, stored, mask;
    } masks[] = {{"0", "0.00", "0"},    {"3", "0.00", "0.000"}, {"6", "0", "0.000000"},
                 {"8", "0.00", "0.00"}, {"", "0.0", "0.0"},     {" 2", "0.000", "0.000"}};
    for (const auto& c : masks)
        EXPECT_EQ(maskFor(c.decimals, c.stored), c.mask) << c.decimals.toStdString();
    EXPECT_EQ(hpcxOf(Search::Name), "hz");
    EXPECT_EQ(hpcxOf(Search::Pinyin), "py");
    EXPECT_EQ(hpcxOf(Search::Code), "bm");
}

// db() returns the temporary set's connection, row() reads its first settings row, and rows()
// counts a table with its name quoted as an identifier.
class SetSettingsService : public ::testing::Test {
protected:
    QSqlDatabase db() const { return m_set.db(); }
    QSqlRecord row() const { return sql::rows(db(), "SELECT * FROM 系统信息表").value(0); }
    int rows(const QString& table) const {
        return sql::scalar(db(), "SELECT count(*) FROM " + schema::quoteIdentifier(table)).toInt();
    }
    testsupport::TempAccountSet m_set;
};

// Saving the system page on an empty table creates the one row. The set page saves below then
// update that same row instead of adding another.
TEST_F(SetSettingsService, BothPagesCreateTheRowAndWriteTheirColumns) {
    const SetSettings s(db());
    s.saveSystemPage({true, false, Search::Pinyin});
    EXPECT_EQ(rows("系统信息表"), 1);
    EXPECT_EQ(s.systemPage(), (SystemPage{true, false, Search::Pinyin}));
    // The stored mask is set by hand to "0.000" so the out-of-range count "9" can be seen keeping
    // it; "1" then rewrites it to "0.0".
    sql::exec(db(), "UPDATE 系统信息表 SET xsdcd='0.000'");
    EXPECT_EQ(s.saveSetPage("9", true, true), (SetValues{"0.000", "1", "true", "true"}));
    EXPECT_EQ(s.saveSetPage("1", false, false), (SetValues{"0.0", "0", "false", "false"}));
    const QSqlRecord r = row();
    EXPECT_EQ(rows("系统信息表"), 1);
    EXPECT_EQ(r.value("xsdcd").toString(), "0.0");
    EXPECT_EQ(r.value("shf").toString(), "false");
    // The set page save leaves hpcx and sfgz exactly as the system page wrote them.
    EXPECT_EQ(r.value("hpcx").toString(), "py");
    EXPECT_EQ(r.value("sfgz").toString(), "true");
}

TEST_F(SetSettingsService, PurgeEmptiesListedTablesOnly) {
    // Every purge item after the first must name a table of the account-set schema.
    for (const QString& t : SetSettings::purgeItems().mid(1))
        EXPECT_NE(schema::findTable(schema::Database::AccountSet, t), nullptr) << t.toStdString();
    for (const char* t : {"货品信息表", "用户信息表", "入库单据类型表", "入库信息表"})
        sql::exec(db(), QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(QString::fromUtf8(t)));
    const SetSettings s(db());
    // The typed name is trimmed before it is matched, so the surrounding spaces still empty 货品信息表.
    EXPECT_EQ(s.purge("  货品信息表 "), SetSettings::PurgeResult::Emptied);
    EXPECT_EQ(rows("货品信息表"), 0);
    // Each of these fails and leaves its rows in place: names off the list such as 用户信息表 and
    // 入库信息表, a listed name with a second statement appended, and 全部 with a space inside it.
    for (const char* text : {"用户信息表", "货品信息表; DELETE FROM 用户信息表", "入库信息表", "全 部"})
        EXPECT_EQ(s.purge(QString::fromUtf8(text)), SetSettings::PurgeResult::Failed) << text;
    EXPECT_EQ(rows("用户信息表"), 1);
    EXPECT_EQ(rows("入库信息表"), 1);

    // 全部 is all or nothing.
    sql::exec(db(), "INSERT INTO 货品信息表 DEFAULT VALUES");
    // The trigger aborts any delete on 入库单据类型表, so one table of the 全部 purge refuses while 货品信息表
    // still holds the row inserted just before.
    sql::exec(db(), "CREATE TRIGGER keep BEFORE DELETE ON 入库单据类型表 BEGIN SELECT RAISE(ABORT, 'kept'); END");
    EXPECT_EQ(s.purge("全部"), SetSettings::PurgeResult::Failed);
    EXPECT_EQ(rows("货品信息表"), 1);
    sql::exec(db(), "DROP TRIGGER keep");
    // With the trigger dropped, 全部 empties every listed table, while 用户信息表, which is not on the
    // list, keeps its row.
    EXPECT_EQ(s.purge("全部"), SetSettings::PurgeResult::EmptiedAll);
    EXPECT_EQ(rows("货品信息表"), 0);
    EXPECT_EQ(rows("入库单据类型表"), 0);
    EXPECT_EQ(rows("用户信息表"), 1);
}

// Only non-empty fields overwrite. The second save changes the name and fills the blank third and
// fourth fields, but its empty second and fifth fields keep "0571-1" and "备注".
TEST_F(SetSettingsService, CompanyFieldsWrittenWhenFilled) {
    const SetSettings s(db());
    s.saveCompany({"星河", "0571-1", "", "", "备注"});
    EXPECT_EQ(s.company(), (Company{"星河", "0571-1", "", "", "备注"}));
    s.saveCompany({"星河商贸", "", "0571-2", "科技路", ""});
    EXPECT_EQ(s.company(), (Company{"星河商贸", "0571-1", "0571-2", "科技路", "备注"}));
    EXPECT_EQ(rows("系统信息表"), 1);
}

// Each window test begins logged in as administrator. row() reads the first settings row through
// the data module's connection, which is the one the windows write to.
class SettingsWindows : public KorvexFixture {
protected:
    void SetUp() override {
        KorvexFixture::SetUp();
        loginAsAdministrator();
    }
    QSqlRecord row() const { return sql::rows(data()->conn(), "SELECT * FROM 系统信息表").value(0); }
};

TEST_F(SettingsWindows, SetPageSavedAndAppliedAtOnce) {
    // Command N8 opens the system settings window loaded from the seeded row: mask "0.00" shows as
    // decimals "2", and hpcx "bm" checks RadioButton5.
    main()->runCommand("N8");
    auto* w = forms::get<Tform_system>();
    ASSERT_TRUE(w && w->isVisible());
    EXPECT_EQ(w->windowTitle(), "VordaKorvex3000标准版【系统设置】");
    EXPECT_EQ(w->findChild<QComboBox*>("ComboBox2")->currentText(), "2");
    EXPECT_TRUE(w->findChild<QRadioButton*>("RadioButton5")->isChecked()); // hpcx "bm"
    w->findChild<QComboBox*>("ComboBox2")->setEditText("3");
    w->findChild<QCheckBox*>("CheckBox2")->setChecked(true);
    // BitBtn5 saves the set page and pushes the new values into LoginState at once. Decimals "3"
    // become mask "0.000" in both the login state and the row.
    w->BitBtn5Click();
    EXPECT_EQ(m_boxes.texts().last(), "系统参数设定成功！");
    EXPECT_EQ(LoginState::instance().xsdcd(), "0.000");
    EXPECT_EQ(LoginState::instance().fkc(), "true");
    EXPECT_EQ(LoginState::instance().shf(), "true");
    EXPECT_EQ(row().value("xsdcd").toString(), "0.000");

    // 确定&S writes the row only.
    w->findChild<QRadioButton*>("RadioButton2")->setChecked(true);
    w->BitBtn1Click();
    EXPECT_EQ(row().value("sfgz").toString(), "true");

    // A typed table name that is not on the list deletes nothing.
    const int users = sql::scalar(data()->conn(), "SELECT count(*) FROM 用户信息表").toInt();
    w->findChild<QComboBox*>("ComboBox1")->setEditText("用户信息表");
    // The purge asks for confirmation first; the scripted Ok answers it so that the refusal
    // message is reached.
    m_boxes.script(dialogs::Button::Ok);
    w->BitBtn3Click();
    EXPECT_EQ(m_boxes.texts().last(), "整理数据库失败，请重新整整！");
    EXPECT_EQ(sql::scalar(data()->conn(), "SELECT count(*) FROM 用户信息表").toInt(), users);
    // Leaving the window has to enable the main window again.
    w->exitClick();
    EXPECT_TRUE(main()->isEnabled());
}

TEST_F(SettingsWindows, CompanyInformationKeepsEmptiedFields) {
    // Command N87 opens the company window. Clearing Edit2 must keep the stored tel
    // "0571-85000100", while the new name reaches both the row and the already loaded ADOksmc
    // dataset.
    main()->runCommand("N87");
    auto* w = forms::get<Tform_xtxx>();
    ASSERT_TRUE(w && w->isVisible());
    EXPECT_EQ(w->findChild<QLineEdit*>("Edit1")->text(), "示范市星河商贸有限公司");
    w->findChild<QLineEdit*>("Edit2")->clear();
    w->findChild<QLineEdit*>("Edit1")->setText("星河商贸");
    w->BitBtn1Click();
    EXPECT_EQ(m_boxes.texts().last(), "系统信息已成功保存！");
    EXPECT_EQ(row().value("ksmc").toString(), "星河商贸");
    EXPECT_EQ(row().value("tel").toString(), "0571-85000100");
    EXPECT_EQ(data()->dataset("ADOksmc")->record(0).value("ksmc").toString(), "星河商贸");
}

} // namespace
