/*
 * Drives a PrintableGrid through real mouse clicks and key presses, then checks the grid model,
 * the emitted signals and the column widths. The helper fills a caption row and three data rows
 * and calls refresh before any interaction. Click points come from the view's own visual
 * rectangles, so they follow whatever layout the grid chose.
 */
#include "printmanager/printablegrid.h"

#include "tests/support/testsupport.h"

#include <QSignalSpy>
#include <QTest>

using namespace qxprinter;

namespace {

// Captions and three data rows; column 1 holds numbers.
void fill(PrintableGrid& grid) {
    GridModel& g = grid.grid();
    g.setSize(2, 4);
    g.setFixed(0, 1);
    g.setCell(0, 0, "名称");
    g.setCell(1, 0, "数量");
    const char* rows[][2] = {{"乙", "10"}, {"甲", "9"}, {"丙", "100"}};
    for (int r = 0; r < 3; ++r) {
        g.setCell(0, r + 1, QString::fromUtf8(rows[r][0]));
        g.setCell(1, r + 1, rows[r][1]);
    }
    // Marks column 1 as an integer column, so a sort compares 9, 10 and 100 as numbers rather than
    // as text.
    g.setFormatCode(1, 3 * FormatInteger + AlignRight);
    grid.refresh();
}

QPoint centreOf(const PrintableGrid& grid, int col, int row) {
    return grid.visualRect(grid.model()->index(row, col)).center();
}

} // namespace

TEST(PrintableGrid, ClickingATitleSortsByItsFormatKindAndWidensTheColumn) {
    PrintableGrid grid;
    grid.resize(400, 300);
    fill(grid);
    grid.setClickSorting(true);
    grid.show();
    QSignalSpy begin(&grid, &PrintableGrid::beginSort);
    QSignalSpy end(&grid, &PrintableGrid::endSort);
    // Clicks the caption cell of column 1, in row 0, which sorts the data rows below it.
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, centreOf(grid, 1, 0));
    EXPECT_EQ(grid.grid().cell(1, 1), "9"); // number kind for an integer column: 9 < 10 < 100
    EXPECT_EQ(grid.grid().cell(1, 3), "100");
    EXPECT_EQ(grid.sortedColumn(), 1);
    EXPECT_EQ(begin.count(), 1);
    EXPECT_EQ(end.count(), 1);
    // The sorted column is widened to its caption's text width plus 28.
    EXPECT_EQ(grid.grid().columnWidth(1), grid.textWidth(1, 0, "数量") + 28);
    // A right click on the same caption reverses the order, so 100 comes first.
    QTest::mouseClick(grid.viewport(), Qt::RightButton, {}, centreOf(grid, 1, 0));
    EXPECT_EQ(grid.grid().cell(1, 1), "100");
    EXPECT_EQ(grid.grid().tag(), -2);
    // Column 0 loses its sort flag, so clicking its caption leaves the tag unchanged.
    grid.grid().setSortFlag(0, false);
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, centreOf(grid, 0, 0));
    EXPECT_EQ(grid.grid().tag(), -2); // a column without its sort flag is not sorted
}

TEST(PrintableGrid, ExtendedKeysInsertAndDeleteRowsAndColumnsWithEvents) {
    PrintableGrid grid;
    fill(grid);
    grid.setExtendedKeys(true);
    // index() takes the row first, so the current cell is row 2, column 1.
    grid.setCurrentIndex(grid.model()->index(2, 1));
    QSignalSpy rowIn(&grid, &PrintableGrid::rowInserted);
    QSignalSpy colOut(&grid, &PrintableGrid::columnDeleted);
    QSignalSpy size(&grid, &PrintableGrid::sizeChanged);
    // Ctrl+Insert adds an empty row at the current row, and rowInserted carries that row, 2.
    QTest::keyClick(&grid, Qt::Key_Insert, Qt::ControlModifier);
    EXPECT_EQ(grid.grid().rowCount(), 5);
    EXPECT_EQ(grid.grid().cell(0, 2), "");
    ASSERT_EQ(rowIn.count(), 1);
    EXPECT_EQ(rowIn.first().first().toInt(), 2);
    // Ctrl+Delete removes the current row again, so "甲" is back at row 2.
    QTest::keyClick(&grid, Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(grid.grid().rowCount(), 4);
    EXPECT_EQ(grid.grid().cell(0, 2), "甲");
    grid.setCurrentIndex(grid.model()->index(1, 1));
    // Ctrl+Shift+Delete removes the current column, column 1, leaving one column.
    QTest::keyClick(&grid, Qt::Key_Delete, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(grid.grid().columnCount(), 1);
    EXPECT_EQ(colOut.count(), 1);
    // Three structural changes were made, one row insert, one row delete and one column delete,
    // each emitting sizeChanged once.
    EXPECT_EQ(size.count(), 3);
    grid.setExtendedKeys(false);
    // With extended keys off, Ctrl+Insert changes nothing.
    QTest::keyClick(&grid, Qt::Key_Insert, Qt::ControlModifier);
    EXPECT_EQ(grid.grid().rowCount(), 4);
}
