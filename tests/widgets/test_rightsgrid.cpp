#include "widgets/rightsgrid.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

QList<widgets::RightsPage> samplePages() {
    return {{QStringLiteral("系统"), QString(), {{"a1", "甲", {}}, {"a2", "乙", {}}, {"a3", "丙", {}}}},
            {QStringLiteral("查询"), QString(), {{"b1", "丁", {}, true}, {"b2", "戊", {}}, {"b3", "己", "B3box"}}}};
}

widgets::RightsGrid::Shape shapeOf(widgets::RightsGrid::PageButtons buttons) {
    widgets::RightsGrid::Shape shape;
    shape.columns = 2;
    shape.buttons = buttons;
    shape.buttonName = [](int page, bool all) { return QStringLiteral("%1%2").arg(all ? "All" : "None").arg(page); };
    return shape;
}

QStringList tickedOf(const widgets::RightsGrid& grid) {
    return grid.tickedKeys();
}

class RightsGridShapes : public ::testing::TestWithParam<widgets::RightsGrid::PageButtons> {};

// A page's 全选 and 全清 reach every box of that page, the hidden one too, and no other page.
TEST_P(RightsGridShapes, PageButtonsTickTheirOwnPage) {
    widgets::RightsGrid grid(samplePages(), shapeOf(GetParam()));
    grid.findChild<QPushButton*>("All1")->click();
    EXPECT_EQ(tickedOf(grid), (QStringList{"b1", "b2", "b3"}));
    grid.findChild<QPushButton*>("All0")->click();
    grid.findChild<QPushButton*>("None1")->click();
    EXPECT_EQ(tickedOf(grid), (QStringList{"a1", "a2", "a3"}));
    grid.tick(false);
    EXPECT_TRUE(tickedOf(grid).isEmpty());
}

// Loading a user's rights ticks exactly the known keys; keys without a box are passed over.
TEST_P(RightsGridShapes, SetTickedIsExact) {
    widgets::RightsGrid grid(samplePages(), shapeOf(GetParam()));
    grid.tick(true);
    grid.setTicked({"b3", "a1", "zz"});
    EXPECT_EQ(tickedOf(grid), (QStringList{"a1", "b3"}));
    EXPECT_EQ(grid.box("b3")->objectName(), "B3box");
    EXPECT_EQ(grid.box("a2")->objectName(), "a2");
    EXPECT_EQ(grid.box("zz"), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Both, RightsGridShapes,
                         ::testing::Values(widgets::RightsGrid::PageButtons::Foot,
                                           widgets::RightsGrid::PageButtons::GridRow));

// A hidden box takes no place on the grid: the next box takes its cell, and the group added below sits on the page.
TEST(RightsGrid, HiddenBoxTakesNoPlace) {
    widgets::RightsGrid grid(samplePages(), shapeOf(widgets::RightsGrid::PageButtons::GridRow));
    auto* layout = qobject_cast<QGridLayout*>(grid.widget(1)->layout());
    ASSERT_NE(layout, nullptr);
    EXPECT_EQ(layout->indexOf(grid.box("b1")), -1);
    int row = -1, column = -1, rows = 0, columns = 0;
    layout->getItemPosition(layout->indexOf(grid.box("b2")), &row, &column, &rows, &columns);
    EXPECT_EQ(std::pair(row, column), std::pair(0, 0));
    EXPECT_TRUE(grid.box("b1")->isHidden());

    const widgets::PasswordGroup deletion = widgets::passwordGroup(grid.widget(0), {"G", "E", "OK", "NO"});
    grid.addBelow(0, deletion.group);
    EXPECT_EQ(deletion.group->parentWidget(), grid.widget(0));
    EXPECT_TRUE(deletion.group->isHidden());
}

} // namespace
