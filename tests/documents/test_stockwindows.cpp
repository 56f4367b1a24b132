#include "documents/hpck.h"
#include "tests/documents/stockwindowfixture.h"

#include <QComboBox>
#include <QLineEdit>

namespace {

using documents::cell::Amount;
using documents::cell::Price;
using documents::cell::Quantity;

class GoodsOutWindow : public StockWindowFixture {
protected:
    void SetUp() override {
        StockWindowFixture::SetUp();
        main()->runCommand("N33");
        w = forms::get<Tform_hpck>();
        ASSERT_NE(w, nullptr);
    }
    QString cell(int line, int column) const { return w->grid()->text(line, column); }
    void fillHeader(const QString& warehouse = "总仓库") {
        control<QComboBox>(w, "ComboBox1")->setEditText("青禾文具");
        control<QComboBox>(w, "ComboBox2")->setEditText("周文涛");
        control<QComboBox>(w, "ComboBox3")->setEditText(warehouse);
        control<QLineEdit>(w, "Edit5")->setText("三月发货");
    }
    Tform_hpck* w = nullptr;
};

TEST_F(GoodsOutWindow, ShortStockWarnsWhileTypingAndDirectSaveIssues) {
    EXPECT_EQ(w->windowTitle(), "VordaKorvex3000标准版【出库单录入】");
    EXPECT_EQ(control<QLineEdit>(w, "Edit3")->text(), "CKD-2026-03-10-00001");
    EXPECT_TRUE(LoginState::instance().customerTicked());
    EXPECT_EQ(control<QLabel>(w, "Label1")->text(), "收货单位：");
    control<QRadioButton>(w, "RadioButton2")->click();
    fillHeader();
    // The pick takes the issuing warehouse's average cost as the price.
    enterLine(w, 1, "0001", "601");
    EXPECT_EQ(m_boxes.texts(), QStringList({"注意：仓库【总仓库】中,货品【A4复印纸】仅剩下   600包 ，数量不够！"}));
    EXPECT_EQ(cell(1, Quantity), "");
    EXPECT_EQ(cell(1, Amount), "");
    EXPECT_EQ(cell(1, Price), "19.50");
    m_boxes.clear();
    enterLine(w, 1, "0001", "600");
    enterLine(w, 2, "0004", "10", "3");
    EXPECT_EQ(m_boxes.texts(), QStringList());
    EXPECT_EQ(cell(1, Amount), "11700.00");
    EXPECT_EQ(control<QLabel>(w, "Label7")->text(), "610");
    w->ToolButton2Click();
    EXPECT_EQ(m_boxes.texts(), QStringList({"货品出库成功！"}));
    EXPECT_TRUE(toolEnabled(w, "ToolButton1"));
    EXPECT_FALSE(toolEnabled(w, "ToolButton2"));
    EXPECT_FALSE(toolEnabled(w, "ToolButton3"));
    EXPECT_FALSE(control(w, "Panel1")->isEnabled());
    // Issued at the rows' averages, not at the typed price.
    EXPECT_DOUBLE_EQ(stockOf("总仓库", "0001"), 0);
    EXPECT_DOUBLE_EQ(stockOf("总仓库", "0004"), 290);
    EXPECT_DOUBLE_EQ(stockOf("总仓库", "0004", "je"), 681.5);
    EXPECT_EQ(count("SELECT count(*) FROM 出库信息详表 WHERE djbh='CKD-2026-03-10-00001' AND shbz='已审核'"), 2);
    EXPECT_EQ(count("SELECT count(*) FROM 单据审核表 WHERE djbh='CKD-2026-03-10-00001'"), 0);
}

TEST_F(GoodsOutWindow, PickWithoutStockAndSaveRefusals) {
    fillHeader("电子仓库");
    enterLine(w, 1, "0001", "1");
    EXPECT_EQ(m_boxes.texts().value(0), "仓库【电子仓库】中,没有货品【A4复印纸】的信息！");
    EXPECT_EQ(cell(1, 1), "");
    m_boxes.clear();
    // A typed name that names no goods stops the save with the stock text, before anything is written.
    enterLine(w, 1, "0015", "2");
    w->grid()->setText(2, 0, "手写货品");
    w->ToolButton2Click();
    EXPECT_EQ(m_boxes.texts(), QStringList({"仓库【电子仓库】中,没有货品【手写货品】的信息,请修改后再出货！"}));
    EXPECT_EQ(m_boxes.beeps(), 0);
    EXPECT_TRUE(toolEnabled(w, "ToolButton2"));
    EXPECT_EQ(count("SELECT count(*) FROM 出库信息表"), 0);
    m_boxes.clear();
    w->grid()->setText(2, 0, QString());
    control<QComboBox>(w, "ComboBox1")->setEditText(QString());
    w->ToolButton2Click();
    EXPECT_EQ(m_boxes.texts(), QStringList({"客户名称不可以为空！"}));
    m_boxes.clear();
    fillHeader("电子仓库");
    w->ToolButton2Click();
    EXPECT_EQ(m_boxes.texts(), QStringList({"货品出库录入成功，但还没有审核，需审核以后才能出库！"}));
    EXPECT_EQ(count("SELECT count(*) FROM 单据审核表 WHERE djmc='出库单据' AND shbz='未审核' AND zy='三月发货'"), 1);
    EXPECT_DOUBLE_EQ(stockOf("电子仓库", "0015"), 48);
}

TEST_F(GoodsOutWindow, EnterInTheLocationColumnGoesToTheNextLine) {
    fillHeader();
    enterLine(w, 1, "0001", "5");
    key(w, Qt::Key_Return);
    EXPECT_EQ(w->grid()->currentColumn(), documents::cell::Location);
    key(w, Qt::Key_Return); // no location list: over the remark column to the next line
    EXPECT_EQ(w->grid()->currentLine(), 2);
    EXPECT_EQ(w->grid()->currentColumn(), 0);
}

} // namespace
