/*
 * Tests the print manager's main window from start to close. The Window fixture builds a current
 * set with staged rows and a report3 name. Each test calls start() itself, so it can change files
 * first, as the missing-database test does. lineEdit reaches the editor inside a combo box so key
 * events and paste go to its text. stagedFirsts reads back the first field of each staged row,
 * which shows whether closing deleted the rows that were loaded.
 */
#include "printmanagerfixture.h"

#include "printmanager/app.h"
#include "printmanager/modal.h"
#include "printmanager/printablegrid.h"
#include "printmanager/printmanagerwindow.h"
#include "widgets/printcontentwindow.h"

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>

using namespace qxprinter;

namespace {

class Window : public PrintManagerTest {
protected:
    void SetUp() override {
        PrintManagerTest::SetUp();
        m_set = makeSet("sets/当前.mdb");
        nameCurrent({{"sjlj", m_set}});
        // The header has an empty fourth cell and a fifth, yet the grid shows three columns, so
        // the empty header ends the loaded columns.
        stageIn(m_set, {{"单据编号", "仓库", "金额", "", "不算"},
                        {"RK-1", "一号库", "10"},
                        {"RK-2", "二号库", "5.5"},
                        {" 合  计", "", "15.5"}});
        SqliteFile report = SqliteFile::open(file("data/report.mdb"));
        sql::insertRow(report.db(), "report3", {{"mc", "入库单查询"}});
    }
    void TearDown() override {
        setModalHook({});
        m_app.reset();
        PrintManagerTest::TearDown();
    }
    Tform_dysz* start() {
        m_app = std::make_unique<App>();
        m_app->dysz()->show();
        return m_app->dysz();
    }
    QLineEdit* lineEdit(const QString& name) const {
        QWidget* w = m_app->dysz()->control(name);
        if (auto* c = qobject_cast<QComboBox*>(w))
            return c->lineEdit();
        return qobject_cast<QLineEdit*>(w);
    }
    QStringList stagedFirsts() const {
        SqliteFile set = SqliteFile::open(m_set);
        return firstFields(set.db(), "打印内容表");
    }

    QString m_set;
    testsupport::Boxes m_boxes;
    std::unique_ptr<App> m_app;
};

} // namespace

// Start fills the grid with no messages and fits the columns to their texts: refitting with
// N2Click leaves every width unchanged. Each default control text and tick is checked by name.
TEST_F(Window, StartFillsTheGridWithTheStagedRowsAndShowsTheDefaults) {
    Tform_dysz* w = start();
    EXPECT_EQ(w->windowTitle(), "Vorda仓管系统打印管理器");
    EXPECT_TRUE(m_boxes.texts().isEmpty());
    const GridModel& g = w->stringdysz()->grid();
    EXPECT_EQ(g.columnCount(), 3);
    EXPECT_EQ(g.rowCount(), 4);
    EXPECT_EQ(g.cell(0, 0), "单据编号");
    EXPECT_EQ(g.cell(0, 3), " 合  计");
    // The widths follow the texts: they are what 自动列宽 gives.
    QList<int> widths;
    for (int c = 0; c < g.columnCount(); ++c)
        widths << g.columnWidth(c);
    EXPECT_GT(widths.value(0), 0);
    w->N2Click();
    for (int c = 0; c < g.columnCount(); ++c)
        EXPECT_EQ(g.columnWidth(c), widths.value(c)) << c;
    EXPECT_EQ(w->text("ComboBox1"), "入库单查询"); // the report name of report3
    const struct {
        const char* name;
        const char* value;
    } defaults[] = {{"Edit8", "Vorda仓管系列打印报表"},
                    {"ComboBox2", "宋体"},
                    {"ComboBox3", "20"},
                    {"ComboBox4", "VordaKorvex-打印"},
                    {"ComboBox7", "靠左"},
                    {"ComboBox17", "Vorda打印管理器备注二"},
                    {"ComboBox6", "10"},
                    {"Edit1", "0.75"},
                    {"Edit3", "0.4"},
                    {"Edit6", "7.75"},
                    {"Edit2", "10.75"},
                    {"Edit4", "0.95"},
                    {"Edit5", "0.4"},
                    {"ComboBox12", "居中"},
                    {"ComboBox13", "居中"},
                    {"ComboBox15", "靠左"},
                    {"ComboBox16", "居中"},
                    {"ComboBox18", "靠右"},
                    {"Edit7", "55"}};
    for (const auto& d : defaults)
        EXPECT_EQ(w->text(d.name), QString::fromUtf8(d.value)) << d.name;
    EXPECT_TRUE(w->ticked("CheckBox12"));
    EXPECT_TRUE(w->ticked("CheckBox8"));
    EXPECT_FALSE(w->ticked("CheckBox7"));
    EXPECT_FALSE(w->control("BitBtn6")->isVisible());
    QImage shot = w->grab().toImage();
    EXPECT_FALSE(shot.isNull());
}

// Every numeric field keeps only digits, '.' and '-', so "1a.-5x" becomes "1.-5"; one step left
// and a backspace then removes the '-'. Any real change to Edit2's text unticks CheckBox9, even a
// change made by code, while a dropped key or a cursor move changes no text and leaves it ticked.
TEST_F(Window, NumberFieldsDropOtherCharactersAndEdit2UnticksFollowing) {
    Tform_dysz* w = start();
    for (const QString& name : w->numericFields()) {
        QLineEdit* e = lineEdit(name);
        ASSERT_NE(e, nullptr) << name.toStdString();
        e->clear();
        QTest::keyClicks(e, "1a.-5x");
        EXPECT_EQ(e->text(), "1.-5") << name.toStdString();
        QTest::keyClick(e, Qt::Key_Left);
        QTest::keyClick(e, Qt::Key_Backspace);
        EXPECT_EQ(e->text(), "1.5") << name.toStdString();
    }
    auto* follow = qobject_cast<QCheckBox*>(w->control("CheckBox9"));
    follow->setChecked(true);
    QTest::keyClick(lineEdit("Edit2"), Qt::Key_A); // a dropped key changes nothing
    QTest::keyClick(lineEdit("Edit2"), Qt::Key_Home);
    EXPECT_TRUE(follow->isChecked());
    lineEdit("Edit2")->setText("9.5"); // a change by code unticks it too
    EXPECT_FALSE(follow->isChecked());
    QGuiApplication::clipboard()->setText("x2y.5");
    lineEdit("Edit1")->selectAll();
    lineEdit("Edit1")->paste(); // pasted text is filtered alike
    EXPECT_EQ(lineEdit("Edit1")->text(), "2.5");
}

// Unticking list item 1 sets column 1's width to -1 and hides it, while the other columns keep
// positive widths. Closing deletes only the rows loaded at start, so a row staged later survives.
TEST_F(Window, TheColumnChooserHidesUntickedColumnsAndClosingDeletesTheLoadedRows) {
    Tform_dysz* w = start();
    setModalHook([](QDialog& d) {
        auto* list = d.findChild<QListWidget*>();
        list->item(1)->setCheckState(Qt::Unchecked);
        return int(QDialog::Accepted);
    });
    w->N1Click();
    EXPECT_EQ(w->stringdysz()->grid().columnWidth(1), -1);
    EXPECT_GT(w->stringdysz()->grid().columnWidth(2), 0);
    EXPECT_TRUE(w->stringdysz()->isColumnHidden(1));

    stageIn(m_set, {{"later"}});
    w->close();
    EXPECT_EQ(stagedFirsts(), QStringList({"later"}));
    EXPECT_TRUE(m_boxes.texts().isEmpty());
}

// Without KORVEX.mdb, start shows two boxes with a beep each, and the window still shows a
// one-column grid. Nothing was loaded, so close deletes none of the four staged rows.
TEST_F(Window, AMissingSystemDatabaseShowsTheStartErrorThenTheStandardBox) {
    QFile::remove(file("data/KORVEX.mdb"));
    Tform_dysz* w = start();
    ASSERT_EQ(m_boxes.boxes().size(), 2);
    EXPECT_EQ(m_boxes.boxes()[0].text, "打印系统出错！");
    EXPECT_EQ(m_boxes.boxes()[0].title, "提示");
    EXPECT_EQ(m_boxes.boxes()[1].icon, dialogs::Icon::Error);
    EXPECT_EQ(m_boxes.beeps(), 2);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->stringdysz()->grid().columnCount(), 1);
    m_boxes.clear();
    w->close(); // nothing loaded, nothing deleted, no message
    EXPECT_TRUE(m_boxes.texts().isEmpty());
    EXPECT_EQ(stagedFirsts().size(), 4);
}

// The content window blocks the main window while it is open, and closing it enables the main
// window again.
TEST_F(Window, ThePrintContentButtonShowsTheSettingsWindowOnTheCurrentSet) {
    Tform_dysz* w = start();
    w->BitBtn6Click();
    QWidget* content = m_app->dysz01();
    EXPECT_TRUE(content->isVisible());
    EXPECT_EQ(content->windowTitle(), "打印内容设置");
    EXPECT_FALSE(w->isEnabled());
    content->close();
    EXPECT_TRUE(w->isEnabled());
}
