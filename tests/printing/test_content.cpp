/*
 * Tests PrintContentSettings and the Tform_dysz_01 window. Each print list keeps two rows in
 * 打印初始表, keyed by dyll as list.key plus "zw" for captions and "yw" for column names. Each row has
 * twenty columns named "1" to "20". load turns the stored column names back into ticks for the
 * list's boxes. save writes the ticked boxes into both rows, adding the rows if they are missing.
 * The window is tested on its own with a given connection and opener, and then from the main menu,
 * where it writes into the open set and enables the main window when it closes.
 */
#include "common/printcontentsettings.h"
#include "widgets/printcontentwindow.h"

#include "common/sql.h"
#include "tests/support/korvexfixture.h"
#include "tests/support/testsupport.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QPlainTextEdit>
#include <QSqlQuery>
#include <gtest/gtest.h>

namespace {

// Only keys of existing print lists may be passed, because the looked-up pointer is dereferenced
// directly.
const printcat::PrintList& listOf(const QString& key) {
    return *printcat::findPrintList(key);
}

QStringList row(const QSqlDatabase& db, const QString& dyll) {
    return PrintContentSettings::readRow(db, dyll);
}

// The ticks with exactly the given 1-based positions (and the fixed boxes) set.
QList<bool> ticksAt(const printcat::PrintList& list, std::initializer_list<int> positions) {
    // cleared already has the fixed boxes set, and positions are 1-based, so position p sets index
    // p-1.
    QList<bool> t = PrintContentSettings::cleared(list);
    for (int p : positions)
        t[p - 1] = true;
    return t;
}

void setNames(const QSqlDatabase& db, const QString& dyll, const QStringList& names) {
    QVariantMap values;
    // All twenty columns are written, and any column past the given names is set to an empty
    // string.
    for (int i = 0; i < 20; ++i)
        values.insert(QString::number(i + 1), i < names.size() ? names.at(i) : QString());
    sql::updateWhere(db, "打印初始表", values, {{"dyll", dyll}});
}

// The seeded set holds 30 rows, and each list loads exactly its defaults.
TEST(PrintContentSettings, ANewSetHoldsBothRowsOfEveryListWithTheDefaults) {
    testsupport::TempAccountSet set(true);
    EXPECT_EQ(sql::scalar(set.db(), "SELECT count(*) FROM 打印初始表").toInt(), 30);
    for (const printcat::PrintList& list : printcat::printLists()) {
        SCOPED_TRACE(list.key.toStdString());
        EXPECT_EQ(PrintContentSettings(set.db()).load(list), PrintContentSettings::defaults(list));
    }
}

TEST(PrintContentSettings, LoadMatchesNamesExactlyAndIgnoresDuplicatesAndStrangers) {
    testsupport::TempAccountSet set(true);
    const auto& goodsIn = listOf("hprk");
    // out of order, twice, another list's name, a different case
    setNames(set.db(), "hprkyw", {"je", "jm", "je", "dwbh", "SL", "djbh"});
    const QList<bool> ticks = PrintContentSettings(set.db()).load(goodsIn);
    // Only exact, case-sensitive names tick boxes, giving positions 1, 7 and 16 and nothing for SL
    // or the other list's name.
    EXPECT_EQ(ticks, ticksAt(goodsIn, {1, 7, 16}));
    // No column-name row: only the fixed box of the stocktake lines.
    sql::exec(set.db(), "DELETE FROM 打印初始表 WHERE dyll='hppdyw'");
    EXPECT_EQ(PrintContentSettings(set.db()).load(listOf("hppd")), PrintContentSettings::cleared(listOf("hppd")));
    EXPECT_EQ(PrintContentSettings(set.db()).load(listOf("hppd")).count(true), 1);
}

TEST(PrintContentSettings, SaveWritesBothRowsGapFreeInCatalogueOrder) {
    testsupport::TempAccountSet set(true);
    PrintContentSettings s(set.db());
    struct Case {
        const char* key;
        QList<bool> ticks;
        QStringList captions;
        QStringList columns;
    };
    const QString empty;
    const Case cases[] = {
        {"hpsh", ticksAt(listOf("hpsh"), {15, 13, 14}), {"货位", "备注", "金额"}, {"hw", "shbz1", "je"}},
        {"hprk", PrintContentSettings::cleared(listOf("hprk")), {}, {}},
        {"hppd", PrintContentSettings::cleared(listOf("hppd")), {"账面金额"}, {"je"}},
        {"rkcx", ticksAt(listOf("rkcx"), {3}), {"发货单位"}, {"dwjc"}},
        {"wplx", ticksAt(listOf("wplx"), {17}), {"结存金额"}, {"kcje"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        const auto& list = listOf(c.key);
        s.save(list, c.ticks);
        QStringList zw = c.captions, yw = c.columns;
        // Both rows are padded to twenty entries because a save also blanks the columns after the
        // last ticked box.
        while (zw.size() < 20)
            zw << empty;
        while (yw.size() < 20)
            yw << empty;
        EXPECT_EQ(row(set.db(), list.key + "zw"), zw);
        EXPECT_EQ(row(set.db(), list.key + "yw"), yw);
    }
    // Every box of the goods flow fills "1".."17".
    s.save(listOf("wplx"), PrintContentSettings::all(listOf("wplx")));
    // With every box ticked, the seventeen wplx columns fill "1" to "17" and "18" to "20" stay
    // empty.
    const QStringList all = row(set.db(), "wplxyw");
    EXPECT_EQ(all.at(16), "kcje");
    EXPECT_EQ(all.mid(17), (QStringList{empty, empty, empty}));
    // Saving changes rows in place, so the count is still 30.
    EXPECT_EQ(sql::scalar(set.db(), "SELECT count(*) FROM 打印初始表").toInt(), 30);
}

TEST(PrintContentSettings, SavingAListWhoseRowsAreMissingAddsThemUnderTheirKeys) {
    // false seeds no rows, so the first save creates kccxzw and kccxyw, and the second save
    // updates them rather than adding more.
    testsupport::TempAccountSet set(false);
    PrintContentSettings s(set.db());
    s.save(listOf("kccx"), ticksAt(listOf("kccx"), {2, 8}));
    EXPECT_EQ(row(set.db(), "kccxzw").mid(0, 3), (QStringList{"货品编码", "金额", ""}));
    EXPECT_EQ(row(set.db(), "kccxyw").mid(0, 3), (QStringList{"bm", "je", ""}));
    s.save(listOf("kccx"), ticksAt(listOf("kccx"), {1}));
    EXPECT_EQ(sql::scalar(set.db(), "SELECT count(*) FROM 打印初始表").toInt(), 2);
}

TEST(PrintContentSettings, ASaveFailingMidwayLeavesBothRowsAsTheyWere) {
    testsupport::TempAccountSet set(true);
    const QStringList zwBefore = row(set.db(), "hprkzw");
    const QStringList ywBefore = row(set.db(), "hprkyw");
    // The trigger aborts only the update of the yw row.
    sql::exec(set.db(), "CREATE TRIGGER refuse BEFORE UPDATE ON 打印初始表 WHEN NEW.dyll='hprkyw' "
                        "BEGIN SELECT RAISE(ABORT, 'disk is full'); END");
    // The save throws sql::Error, and the zw row is unchanged as well, so the two rows stay
    // unchanged together.
    EXPECT_THROW(PrintContentSettings(set.db()).save(listOf("hprk"), ticksAt(listOf("hprk"), {2})), sql::Error);
    EXPECT_EQ(row(set.db(), "hprkzw"), zwBefore);
    EXPECT_EQ(row(set.db(), "hprkyw"), ywBefore);
}

// The window on its own, as the print manager uses it: given a connection and the window to enable.
TEST(PrintContentWindow, ChoosingClearingTickingAndSavingOnTheConnectionItIsGiven) {
    testsupport::TempAccountSet set(true);
    testsupport::Boxes boxes;
    QWidget opener;
    opener.setEnabled(false);
    // The window gets its connection through a function and enables the window passed to setMode
    // when it closes.
    Tform_dysz_01 w([&] { return set.db(); });
    w.setMode(w.windowTitle(), &opener);
    w.show();
    auto* chooser = w.findChild<QComboBox*>("ComboBox1");
    EXPECT_EQ(chooser->count(), 16);
    EXPECT_TRUE(w.findChild<QPlainTextEdit*>("Memo1")->isVisible());

    // Unknown text hides the memo only; the buttons then act on nothing.
    chooser->setEditText("不存在");
    EXPECT_FALSE(w.findChild<QPlainTextEdit*>("Memo1")->isVisible());
    w.BitBtn2Click();
    boxes.script(dialogs::Button::Yes);
    w.BitBtn1Click();
    // Even when no list is chosen, confirming still shows the success message.
    EXPECT_EQ(boxes.texts().last(), "打印设置修改成功！");

    chooser->setCurrentText("盘点信息详表");
    EXPECT_TRUE(w.groupOf("hppd")->isVisible());
    EXPECT_FALSE(w.groupOf("hprk")->isVisible());
    EXPECT_EQ(w.ticksOf("hppd"), PrintContentSettings::defaults(listOf("hppd")));
    w.BitBtn3Click(); // 全清: the fixed 账面金额 stays
    EXPECT_EQ(w.ticksOf("hppd").count(true), 1);
    // Box 10 is the fixed 账面金额, and 全清 leaves it ticked and disabled.
    EXPECT_FALSE(w.boxesOf("hppd").at(10)->isEnabled());
    w.boxesOf("hppd").at(13)->setChecked(true); // 实际金额
    boxes.script(dialogs::Button::No);
    w.BitBtn1Click(); // No: nothing written
    // After No, the stored yw row still begins with the default pdhm.
    EXPECT_EQ(row(set.db(), "hppdyw").first(), "pdhm");
    boxes.script(dialogs::Button::Yes);
    w.BitBtn1Click();
    EXPECT_EQ(row(set.db(), "hppdzw").mid(0, 3), (QStringList{"账面金额", "实际金额", ""}));
    EXPECT_EQ(row(set.db(), "hppdyw").mid(0, 3), (QStringList{"je", "sjje", ""}));
    // The success box is an information box titled 提示.
    const auto last = boxes.boxes().last();
    EXPECT_EQ(last.title, "提示");
    EXPECT_EQ(last.icon, dialogs::Icon::Information);

    // Another list and back: unsaved ticks are replaced by what is stored.
    w.boxesOf("hppd").at(0)->setChecked(true);
    chooser->setCurrentText("货品信息表");
    // Switching away and back reloads the ticks from the database, dropping the unsaved tick on
    // box 0.
    chooser->setCurrentText("盘点信息详表");
    EXPECT_FALSE(w.boxesOf("hppd").at(0)->isChecked());
    // BitBtn6 puts the defaults back in the window.
    w.BitBtn6Click();
    EXPECT_EQ(w.ticksOf("hppd"), PrintContentSettings::defaults(listOf("hppd")));

    // BitBtn4 hides the window and enables the opener.
    w.BitBtn4Click();
    EXPECT_FALSE(w.isVisible());
    EXPECT_TRUE(opener.isEnabled());
}

class PrintContentFromMenu : public KorvexFixture {};

TEST_F(PrintContentFromMenu, OpenedFromTheMainMenuSavesIntoTheOpenSetAndEnablesTheMainWindowOnClose) {
    loginAsAdministrator();
    // The window opened from the menu disables the main window until it is closed.
    main()->runCommand("N88");
    auto* w = qobject_cast<Tform_dysz_01*>(forms::window("Tform_dysz_01"));
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isVisible());
    EXPECT_FALSE(main()->isEnabled());
    EXPECT_TRUE(w->windowTitle().endsWith("【打印内容设置】"));
    w->findChild<QComboBox*>("ComboBox1")->setCurrentText("入库信息表");
    w->BitBtn3Click();
    w->boxesOf("rkcx").at(2)->setChecked(true);
    EXPECT_EQ(w->boxesOf("rkcx").at(2)->text(), "供应商名称");
    w->boxesOf("rkcx").at(7)->setChecked(true);
    m_boxes.script(dialogs::Button::Yes);
    w->BitBtn1Click();
    EXPECT_EQ(m_boxes.texts().last(), "打印设置修改成功！");
    EXPECT_EQ(row(data()->conn(), "rkcxzw").mid(0, 3), (QStringList{"发货单位", "合计金额", ""}));
    EXPECT_EQ(row(data()->conn(), "rkcxyw").mid(0, 3), (QStringList{"dwjc", "hjje", ""}));
    w->close();
    // Closing the window enables the main window again.
    EXPECT_TRUE(main()->isEnabled());
    // Shown again: the list and ticks are as left.
    main()->runCommand("N88");
    // The same window is shown again, keeping the list and its two ticks.
    EXPECT_EQ(w->chosenList()->key, "rkcx");
    EXPECT_EQ(w->ticksOf("rkcx").count(true), 2);
    w->findChild<QComboBox*>("ComboBox1")->setCurrentText("货品流向信息表");
    // The screenshot is always saved to the temporary folder, whatever the environment.
    w->grab().save(QDir::temp().filePath("dysz_01.png"));
}

} // namespace
