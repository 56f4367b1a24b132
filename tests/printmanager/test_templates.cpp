/*
 * Tests the print manager's template store and its header and data designer. The Templates fixture
 * opens a PrintTemplates on a temporary account set and checks saving, lookup by name in any case,
 * column widths, stored flags and colours, and header layouts, including a save that fails
 * partway. The designer-rule functions are checked on bare GridModels. The Designer fixture starts
 * a full App on a staged file set with report2 and report3 rows, then drives the main window's
 * buttons and the designer's tool buttons. Message boxes are captured by m_boxes, and modal
 * dialogs are answered through setModalHook, which TearDown clears before it destroys the App.
 */
#include "printmanagerfixture.h"

#include "printmanager/app.h"
#include "printmanager/designerrules.h"
#include "printmanager/modal.h"
#include "printmanager/printablegrid.h"
#include "printmanager/printmanagerwindow.h"
#include "printmanager/tabledisplaywindow.h"
#include "printmanager/templates.h"
#include "printmanager/titledialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

using namespace qxprinter;

namespace {

// Counts a table's rows with one scalar query; the table name is joined into the SQL unquoted, and
// these tests pass only their own fixed names.
int count(const QSqlDatabase& db, const QString& table) {
    return sql::scalar(db, "SELECT count(*) FROM " + table).toInt();
}

class Templates : public ::testing::Test {
protected:
    testsupport::TempAccountSet m_set;
    // Members initialise in declaration order, so m_set already holds its database when t is built
    // on it.
    PrintTemplates t{m_set.db()};
};

// A started print manager on a file set with staged rows, report2 and report3 filled.
class Designer : public PrintManagerTest {
protected:
    // The order matters: the set is created, named current and staged, and the report tables are
    // filled before App is constructed, so its start reads all of them.
    void SetUp() override {
        PrintManagerTest::SetUp();
        m_setPath = makeSet("a.mdb");
        nameCurrent({{"sjlj", m_setPath}});
        stageIn(m_setPath, {{"编码", "名称"}, {"1", "甲"}, {"2", "乙"}, {" 合  计", ""}});
        SqliteFile report = SqliteFile::open(file("data/report.mdb"));
        sql::insertRow(report.db(), "report3", {{"mc", "入库单"}, {"djbh", "单号："}, {"ckmc", "仓库："}});
        sql::insertRow(report.db(), "report2", {{"djbh", "RK-0001"}, {"ckmc", "一号库"}});
        m_app = std::make_unique<App>();
        m_app->dysz()->show();
    }
    void TearDown() override {
        // The hook is reset before the App goes, so no dialog raised during destruction, or in a
        // later test, is answered by this test's lambda.
        setModalHook({});
        m_app.reset();
        PrintManagerTest::TearDown();
    }
    Tform_dysz* main() const { return m_app->dysz(); }
    Tform_bgsz* designer() const { return m_app->bgsz(); }
    GridModel& header() const { return designer()->RuvoStringGrid1()->grid(); }
    // Combo boxes get edit text rather than a list selection, so a typed name counts as the
    // current text even when it is not an item.
    void setText(const QString& control, const QString& text) const {
        QWidget* w = main()->control(control);
        if (auto* c = qobject_cast<QComboBox*>(w))
            c->setEditText(text);
        else
            qobject_cast<QLineEdit*>(w)->setText(text);
    }
    QSqlDatabase setDb() const { return main()->source().setDb(); }
    // Every modal dialog is accepted; only the field picker is also told which placeholder to
    // choose.
    void pick(const QString& placeholder) {
        setModalHook([placeholder](QDialog& d) {
            if (auto* picker = qobject_cast<Tform_bdzd*>(&d))
                picker->choose(placeholder);
            return int(QDialog::Accepted);
        });
    }

    QString m_setPath;
    testsupport::Boxes m_boxes;
    std::unique_ptr<App> m_app;
};

} // namespace

// A second save under the same name in another case edits the one existing row in each table, so
// the counts stay 1. Fields missing from the second save, such as dyyh, keep their first values,
// and the stored name takes the last save's spelling. The quote in the name checks that the name
// is bound and not spliced into SQL.
TEST_F(Templates, SaveEditsOrAppendsAndTheNameIsBoundAndCaseless) {
    const QString name = "O'Brien 报表";
    t.save(name, {{"ytmc1", "甲"}, {"dyyh", "true"}, {"bkys", 255}}, {80, -1, 0});
    t.save(name.toUpper(), {{"ytmc1", "乙"}}, {90});
    EXPECT_EQ(count(m_set.db(), "打印设置表"), 1);
    EXPECT_EQ(count(m_set.db(), "打印设置表1"), 1);
    const auto row = t.find("o'brien 报表");
    ASSERT_TRUE(row);
    EXPECT_EQ(row->value("ytmc1").toString(), "乙");
    EXPECT_EQ(row->value("dyyh").toString(), "true");
    // The second save gave one width, 90; slots two and three keep -1 and 0 from the first save,
    // and the fourth was never set, so it reads as an empty string.
    EXPECT_EQ(t.widths(name).mid(0, 4), QStringList({"90", "-1", "0", ""}));
    EXPECT_EQ(t.names(), QStringList({"O'BRIEN 报表"}));
    t.remove(name);
    EXPECT_FALSE(t.find(name));
    EXPECT_TRUE(t.widths(name).isEmpty());
}

// i * 3 - 1 runs from -1 to 86, so negative and zero widths are covered. widths() always returns
// 50 slots, whatever the grid width.
TEST_F(Templates, WidthsOfAThirtyColumnGridRoundTrip) {
    QList<int> widths;
    for (int i = 0; i < 30; ++i)
        widths << i * 3 - 1;
    t.save("宽表", {}, widths);
    const QStringList back = t.widths("宽表");
    ASSERT_EQ(back.size(), 50);
    for (int i = 0; i < 30; ++i)
        EXPECT_EQ(back[i], QString::number(widths[i]));
    EXPECT_EQ(back[30], ""); // columns beyond the saved grid stay unset, so a wider grid keeps its own widths
}

// Only the exact lowercase spellings map to a flag; any other text gives nullopt. colour keeps
// values from 0 to 0xFFFFFF and turns negatives, wider values and a null QVariant into 0.
TEST_F(Templates, StoredFlagsAndColours) {
    struct Case {
        const char* stored;
        std::optional<bool> flag;
    } flags[] = {{"true", true}, {"false", false}, {"True", std::nullopt}, {"1", std::nullopt}, {"", std::nullopt}};
    for (const Case& c : flags)
        EXPECT_EQ(PrintTemplates::flag(QString::fromUtf8(c.stored)), c.flag) << c.stored;
    EXPECT_EQ(PrintTemplates::colour(0x0000FF), 0x0000FF);
    EXPECT_EQ(PrintTemplates::colour(-1), 0);
    EXPECT_EQ(PrintTemplates::colour(0x1000000), 0);
    EXPECT_EQ(PrintTemplates::colour(QVariant()), 0);
}

// The z, a, m prefixes would reorder the rows under a sort by text, so reading them back in saved
// order shows that order is kept. Loading after remove shows the header is stored apart from the
// template row.
TEST_F(Templates, HeaderRoundTripsInRowOrderAndOutlivesTheTemplate) {
    t.save("单据", {}, {});
    const QList<QStringList> rows{{"z 第一行", "单据编号", ""}, {"a 第二行", "", "x"}, {"m 第三行"}};
    t.saveHeader("单据", 4, rows, {80, 90, 100}, {20, 30, 25}, "黑体", "12", "靠左");
    EXPECT_EQ(t.find("单据")->value("bt_zt").toString(), "黑体");
    t.remove("单据");
    const HeaderLayout h = t.loadHeader("单据");
    ASSERT_TRUE(h.size);
    EXPECT_EQ(*h.size, std::make_pair(4, 4));
    ASSERT_EQ(h.rows.size(), 3);
    EXPECT_EQ(h.rows[0].mid(0, 3), rows[0]);
    EXPECT_EQ(h.rows[1].first(), "a 第二行");
    EXPECT_EQ(h.rows[2].first(), "m 第三行");
    // Three widths were saved, so the fourth slot reads back as -1.
    EXPECT_EQ(h.widths->mid(0, 4), QList<int>({80, 90, 100, -1}));
    EXPECT_EQ(h.heights->mid(0, 3), QList<int>({20, 30, 25}));
    EXPECT_FALSE(t.loadHeader("其他").size);
}

// The trigger aborts every insert into row_num, so the second save throws after it has started.
// The earlier header must still load whole, so its removal and the new inserts have to be undone
// together.
TEST_F(Templates, AHeaderSaveFailingMidwayLeavesTheEarlierHeaderWhole) {
    t.saveHeader("单据", 3, {{"旧一", "旧二"}}, {80, 80}, {20}, "宋体", "10", "居中");
    sql::exec(m_set.db(), "CREATE TRIGGER refuse BEFORE INSERT ON row_num BEGIN SELECT RAISE(ABORT, 'no'); END");
    EXPECT_THROW(t.saveHeader("单据", 3, {{"新一", "新二"}, {"新"}}, {60, 60}, {30, 30}, "黑体", "12", "靠左"),
                 sql::Error);
    const HeaderLayout h = t.loadHeader("单据");
    ASSERT_EQ(h.rows.size(), 1);
    EXPECT_EQ(h.rows[0].first(), "旧一");
    EXPECT_EQ(h.widths->first(), 80);
}

TEST(DesignerRules, AreaHeightCopiesAndPlaceholders) {
    GridModel h(3, 3, 1, 1);
    h.setRowHeight(0, 3);
    h.setRowHeight(1, 20);
    h.setRowHeight(2, 30);
    // The row heights 3, 20 and 30 give an area height of 63.
    EXPECT_EQ(headerAreaHeight(h), 63);

    GridModel print(2, 3, 0, 1);
    print.setColumnWidth(0, 15);
    print.setColumnWidth(1, -1);
    print.setCell(1, 2, "x");
    GridModel data;
    // Widths scale by 8 into the data grid: 15 becomes 120 and -1 becomes -8.
    copyPrintToData(print, data, 10, 12);
    EXPECT_EQ(data.columnWidth(0), 120);
    EXPECT_EQ(data.columnWidth(1), -8);
    EXPECT_EQ(data.rowHeight(0), 24);
    EXPECT_EQ(data.rowHeight(2), 20);
    EXPECT_EQ(data.cell(1, 2), "x");
    data.setColumnWidth(0, 127);
    data.setRowHeight(2, 27);
    // The copy back divides by 8 in integers: 127 gives 15, -8 gives -1, and row height 27 gives
    // 3.
    copyDataToPrint(data, print);
    EXPECT_EQ(print.columnWidth(0), 15); // integer division
    EXPECT_EQ(print.columnWidth(1), -1);
    EXPECT_EQ(print.rowHeight(2), 3);

    GridModel designed(4, 2, 1, 1), shown(4, 2, 1, 1);
    designed.setCell(1, 1, "单据编号");
    designed.setCell(3, 1, "仓库名称"); // the last column: no neighbour to write
    const QMap<QString, QString> labels{{"djbh", "单号："}, {"ckmc", "仓库："}};
    const QMap<QString, QString> values{{"djbh", "RK-1"}, {"ckmc", "一号库"}};
    // A placeholder cell in designed puts its label into the same cell of shown and its value into
    // the next column; designed itself is left unchanged.
    fillPlaceholders(designed, shown, labels, values);
    EXPECT_EQ(shown.cell(1, 1), "单号：");
    EXPECT_EQ(shown.cell(2, 1), "RK-1");
    EXPECT_EQ(shown.cell(3, 1), "仓库：");
    EXPECT_EQ(designed.cell(1, 1), "单据编号");
    GridModel again = shown;
    // Filling over an already filled grid gives the same cells, so repeating a load does not shift
    // values along.
    fillPlaceholders(designed, again, labels, values);
    for (int c = 0; c < 4; ++c)
        EXPECT_EQ(again.cell(c, 1), shown.cell(c, 1));
}

// Saving over an existing name asks first: No keeps the stored row and Yes overwrites it with its
// own message. Delete also asks, then empties the name box.
TEST_F(Designer, SaveAsksBeforeOverwritingAndLoadBringsTheTemplateBack) {
    setText("ComboBox1", "月报");
    setText("Edit8", "月度报表");
    main()->stringdysz()->grid().setColumnWidth(1, 7);
    main()->BitBtn2Click();
    EXPECT_EQ(m_boxes.texts(), QStringList({"打印设置保存成功！"}));
    m_boxes.clear();
    setText("Edit8", "改过的");
    m_boxes.script(dialogs::Button::No);
    main()->BitBtn2Click();
    EXPECT_EQ(m_boxes.texts().size(), 1); // the question only
    EXPECT_EQ(PrintTemplates(setDb()).find("月报")->value("ytmc1").toString(), "月度报表");
    m_boxes.clear();
    m_boxes.script(dialogs::Button::Yes);
    main()->BitBtn2Click();
    EXPECT_EQ(m_boxes.texts().last(), "打印设置修改成功！");
    EXPECT_EQ(PrintTemplates(setDb()).find("月报")->value("ytmc1").toString(), "改过的");

    // Typing another name changes nothing; typing the name in another case loads it with its stored spelling.
    setText("Edit8", "未保存");
    // An unknown name loads nothing, so the unsaved Edit8 text stays.
    setText("ComboBox1", "没有这个");
    EXPECT_EQ(main()->text("Edit8"), "未保存");
    main()->stringdysz()->grid().setColumnWidth(1, 50);
    // Loading the saved name puts back width 7 over the unsaved 50.
    setText("ComboBox1", "月报");
    EXPECT_EQ(main()->text("Edit8"), "改过的");
    EXPECT_EQ(main()->stringdysz()->grid().columnWidth(1), 7);

    m_boxes.clear();
    m_boxes.script(dialogs::Button::Yes);
    main()->BitBtn5Click();
    EXPECT_EQ(m_boxes.texts().last(), "此报表设置已成功被删除。");
    EXPECT_EQ(main()->text("ComboBox1"), "");
    EXPECT_FALSE(PrintTemplates(setDb()).find("月报"));
}

TEST_F(Designer, HeaderDesignFillsPlaceholdersAndSavesThem) {
    main()->SpeedButton1Click();
    EXPECT_FALSE(main()->isEnabled());
    auto* grid = designer()->RuvoStringGrid1();
    // Model indexes take the row first, while GridModel::cell takes the column first, so this is
    // row 1 in the last column.
    grid->setCurrentIndex(grid->model()->index(1, header().columnCount() - 1));
    pick("单据编号");
    // A placeholder in the last column would have no neighbour for its value, so the insert is
    // refused with a box and the cell stays empty.
    designer()->ToolButton2Click();
    EXPECT_EQ(m_boxes.texts(), QStringList({"表头字段标题不可以插在最后列！"}));
    EXPECT_EQ(header().cell(header().columnCount() - 1, 1), "");
    m_boxes.clear();
    grid->setCurrentIndex(grid->model()->index(1, 1));
    designer()->ToolButton2Click();
    EXPECT_EQ(header().cell(1, 1), "单据编号");

    setText("ComboBox1", "入库单");
    designer()->saveHeaderClick();
    EXPECT_EQ(m_boxes.texts(), QStringList({"表格设置保存成功！"}));
    // Saving a loaded header stores the placeholder names, not the filled label and value.
    main()->ComboBox1Change(); // a load fills the placeholders
    EXPECT_EQ(header().cell(1, 1), "单号：");
    EXPECT_EQ(header().cell(2, 1), "RK-0001");
    designer()->saveHeaderClick();
    EXPECT_EQ(PrintTemplates(setDb()).loadHeader("入库单").rows.first().first(), "单据编号");

    // 51 header rows are refused.
    for (int i = 0; i < 60; ++i)
        designer()->headerInsertRow();
    EXPECT_EQ(header().rowCount(), 51);
    designer()->ToolButton11Click();
    EXPECT_TRUE(main()->isEnabled());
}

// Data-grid widths are the print widths times 8. Cancel drops width and text edits, but the
// inserted row stays, because dataInsertRow adds it to the print grid at once. OK copies widths
// and texts back. With two rows left, deleting a row is refused.
TEST_F(Designer, TheDataGridCopiesBackOrKeepsOnlyInsertedRowsOnCancel) {
    const int printWidth = main()->stringdysz()->grid().columnWidth(0); // fitted to its texts
    ASSERT_GT(printWidth, 0);
    main()->SpeedButton1Click();
    PrintableGrid* data = designer()->stringGrid1();
    EXPECT_EQ(data->grid().rowCount(), 4);
    EXPECT_EQ(data->grid().columnWidth(0), printWidth * 8);
    setModalHook([](QDialog& d) {
        d.findChild<QLineEdit*>()->setText("备注");
        return int(QDialog::Accepted);
    });
    // The column is inserted into both grids by hand, so they line up before dataInsertTitle's
    // dialog is filled with 备注 by the hook.
    data->grid().insertColumn(2);
    data->refresh();
    main()->stringdysz()->grid().insertColumn(2);
    designer()->dataInsertTitle();
    EXPECT_EQ(data->grid().cell(2, 0), "备注");
    data->setCurrentIndex(data->model()->index(1, 0));
    designer()->dataInsertRow();
    EXPECT_EQ(main()->stringdysz()->grid().rowCount(), 5);
    data->grid().setColumnWidth(0, 333);
    designer()->ToolButton11Click(); // cancel: widths and texts are lost, the inserted row stays
    EXPECT_EQ(main()->stringdysz()->grid().rowCount(), 5);
    EXPECT_EQ(main()->stringdysz()->grid().columnWidth(0), printWidth);
    EXPECT_EQ(main()->stringdysz()->grid().cell(2, 0), "");

    main()->SpeedButton1Click();
    data->grid().setColumnWidth(0, 333);
    data->grid().setCell(1, 0, "新名称");
    designer()->ToolButton1Click();
    // 333 divided by 8 in integers is 41.
    EXPECT_EQ(main()->stringdysz()->grid().columnWidth(0), 41);
    EXPECT_EQ(main()->stringdysz()->grid().cell(1, 0), "新名称");

    // Two data rows: 删除一行 does nothing.
    main()->SpeedButton1Click();
    while (data->grid().rowCount() > 2)
        data->grid().deleteRow(1);
    data->refresh();
    data->setCurrentIndex(data->model()->index(1, 0));
    designer()->dataDeleteRow();
    EXPECT_EQ(data->grid().rowCount(), 2);
}
