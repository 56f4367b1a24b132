#include "printmanager/gridpagelayout.h"

#include <gtest/gtest.h>

using namespace qxprinter;

namespace {

const QSizeF kA4(210, 297);

// Sizes already converted to millimetres: title 6, the others 3 (lines of 4 mm).
GridPrintSettings mmSettings() {
    GridPrintSettings s;
    s.title = {true, "标题", PrintCentre};
    s.titleFont.size = 6;
    s.subTitleFont.size = 10;
    for (FontSpec* f : {&s.headFont, &s.topFont, &s.bodyFont})
        f->size = 3;
    return s;
}

// One caption row and `rows` body rows; column c's cells hold `bytes[c]` ASCII characters.
GridModel grid(const QList<int>& bytes, int rows) {
    GridModel g(int(bytes.size()), rows + 1, 0, 1);
    for (int c = 0; c < bytes.size(); ++c)
        for (int r = 0; r <= rows; ++r)
            g.setCell(c, r, QString(bytes[c], QLatin1Char('x')));
    return g;
}

} // namespace

TEST(GridLayout, ConvertedSizesAreWholeMillimetresOfTheScreen) {
    EXPECT_EQ(GridPageLayout::convertedSize(9, 600 * 2.54 / 480), 3);
    EXPECT_EQ(GridPageLayout::convertedSize(13, 600 * 2.54 / 480), 5);
    GridPrintSettings s;
    const GridPrintSettings c = GridPageLayout::converted(s, 3.175);
    EXPECT_EQ(c.bodyFont.size, 3);
    EXPECT_EQ(s.bodyFont.size, 9); // the grid's own sizes are untouched
}

TEST(GridLayout, PrintedColumnsShareTheRestOfThePrintableWidth) {
    // Column 2 left out by its print flag, or hidden in the grid by the column chooser (width −1) or by width 0.
    for (int way = 0; way < 3; ++way) {
    GridModel g = grid({10, 20, 5, 30}, 3);
    if (way == 0)
        g.setPrintFlag(2, false);
    else
        g.setColumnWidth(2, way == 1 ? -1 : 0);
    SCOPED_TRACE(way);
    const GridPageLayout l = GridPageLayout::compute(g, mmSettings(), kA4);
    EXPECT_DOUBLE_EQ(l.printable, 180);
    EXPECT_DOUBLE_EQ(l.centre, 105);
    // natural = bytes × 3 / 2 + 1; the rest of 180 is shared by the three printed columns.
    const double n0 = 16, n1 = 31, n3 = 46, extra = (180 - n0 - n1 - n3) / 3;
    EXPECT_DOUBLE_EQ(l.columnWidth[0], n0 + extra);
    EXPECT_DOUBLE_EQ(l.columnWidth[1], n1 + extra);
    EXPECT_DOUBLE_EQ(l.columnWidth[2], 0);
    EXPECT_DOUBLE_EQ(l.columnWidth[3], n3 + extra);
    EXPECT_DOUBLE_EQ(l.columnLeft[0], 15);
    EXPECT_DOUBLE_EQ(l.columnLeft[3], l.columnLeft[2]);
    EXPECT_DOUBLE_EQ(l.columnLeft[3] + l.columnWidth[3], 195);
    EXPECT_TRUE(l.fits());
    }
}

TEST(GridLayout, BandsAndLimits) {
    GridPrintSettings s = mmSettings();
    s.subTitle = {true, "副标题", PrintCentre};
    s.head = {true, "表眉", PrintLeft};
    s.foot = {true, "表尾", PrintLeft};
    const GridPageLayout l = GridPageLayout::compute(grid({4}, 5), s, kA4);
    EXPECT_DOUBLE_EQ(l.titleTop, 15);
    EXPECT_DOUBLE_EQ(l.titleHeight, 8);
    EXPECT_DOUBLE_EQ(l.subTitleHeight, 6); // twice the Head size, not the larger subtitle font
    EXPECT_DOUBLE_EQ(l.headHeight, 4);
    EXPECT_DOUBLE_EQ(l.tableTop, 33);
    EXPECT_DOUBLE_EQ(l.bodyTop, 37);
    EXPECT_DOUBLE_EQ(l.bottomLimit, 297 - 15 - 4);
    EXPECT_DOUBLE_EQ(l.footLimit, 297 - 15 - 8);
    EXPECT_EQ(l.rowsPerPage, int((274 - 37) / 4));
    // An empty title text takes no band.
    s.title.text.clear();
    s.pageNo = false;
    const GridPageLayout m = GridPageLayout::compute(grid({4}, 5), s, kA4);
    EXPECT_DOUBLE_EQ(m.tableTop, 25);
    EXPECT_DOUBLE_EQ(m.bottomLimit, 282);
}

TEST(GridLayout, PagesRowsAndTheLastPage) {
    GridPrintSettings s = mmSettings();
    s.marginBottom = 10600; // F = 297 - 106 - 4 = 187, B = 27: N = 40
    struct Case {
        int rows;
        bool fill;
        QList<int> onPage, framed;
    } cases[] = {
        {100, false, {40, 40, 20}, {40, 40, 20}},
        {100, true, {40, 40, 20}, {40, 40, 40}},
        {40, false, {40}, {40}},
        {80, false, {40, 40}, {40, 40}},
        {1, false, {1}, {1}},
    };
    for (const Case& c : cases) {
        s.bodyRow = c.fill;
        const GridPageLayout l = GridPageLayout::compute(grid({3}, c.rows), s, kA4);
        ASSERT_EQ(l.rowsPerPage, 40);
        ASSERT_EQ(l.pages, c.onPage.size()) << c.rows;
        for (int p = 1; p <= l.pages; ++p) {
            EXPECT_EQ(l.rowsOn(p), c.onPage[p - 1]) << c.rows << " page " << p;
            EXPECT_EQ(l.framedRowsOn(p), c.framed[p - 1]);
            EXPECT_EQ(l.firstRowOf(p), 1 + (p - 1) * 40);
            EXPECT_DOUBLE_EQ(l.tableBottom(p), 27 + c.framed[p - 1] * 4.0); // the foot line follows this
        }
    }
}

TEST(GridLayout, WidthCheckRefusesTooWideTooNarrowAndNoRoomForARow) {
    GridPrintSettings s = mmSettings();
    EXPECT_FALSE(GridPageLayout::compute(grid({70, 60}, 2), s, kA4).fits()); // 106 + 91 > 180
    GridPrintSettings narrow = s;
    narrow.marginLeft = narrow.marginRight = 11000;
    EXPECT_FALSE(GridPageLayout::compute(grid({1}, 2), narrow, kA4).fits());
    GridPrintSettings low = s;
    low.marginBottom = 26700; // F = 26 is below T = 23, but B = 27: no body row fits
    const GridPageLayout n0 = GridPageLayout::compute(grid({1}, 2), low, kA4);
    EXPECT_EQ(n0.rowsPerPage, 0);
    EXPECT_FALSE(n0.fits());
    EXPECT_EQ(n0.pages, 1);
    EXPECT_EQ(widthCheckMessage(), QString::fromUtf8("所选列数总宽度超出打印超宽\n\r\n\r请重新选择打印列或打印纸张"));
}
