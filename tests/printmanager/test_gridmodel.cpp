/*
 * Checks GridModel through its public calls. The areas covered are stable sorting by number or by
 * code-page text, row and column insertion and deletion, the column chooser, and fitting widths to
 * text. It also covers display formatting by format code and the .PRN settings file with the
 * defaults it falls back on. gridWith builds a grid under one caption row with a row marker in
 * column 1, and column reads a column's data rows back. charWidth measures 7 units per byte, so
 * expected widths follow by arithmetic. Tests that touch files or formats create a ProgramFolder
 * first.
 */
#include "printmanager/gridmodel.h"

#include "common/number.h"
#include "tests/support/testsupport.h"

#include <QFile>

using namespace qxprinter;

namespace {

// One fixed row of captions and a data row per entry of `column1`; column 1 holds a marker naming the row.
GridModel gridWith(const QStringList& column1) {
    // Two columns, rows one more than the data, no fixed column and one fixed caption row; the
    // marker is the row's starting index, so a test can see where each row went.
    GridModel g(2, int(column1.size()) + 1, 0, 1);
    g.setCell(0, 0, "值");
    g.setCell(1, 0, "标记");
    for (int i = 0; i < column1.size(); ++i) {
        g.setCell(0, i + 1, column1[i]);
        g.setCell(1, i + 1, QString::number(i));
    }
    return g;
}

QStringList column(const GridModel& g, int col) {
    QStringList out;
    // Starting at fixedRows leaves the caption row out.
    for (int r = g.fixedRows(); r < g.rowCount(); ++r)
        out << g.cell(col, r);
    return out;
}

int charWidth(int, int, const QString& text) {
    // Seven units per byte of byteLength: "名称" is 4 bytes, so 28 units.
    return 7 * byteLength(text);
}

} // namespace

TEST(GridSort, NumbersPutEmptiesFirstKeepWordsInPlaceAndTiesStable) {
    GridModel g = gridWith({"10", "", "abc", "2", "10", "-5"});
    ASSERT_TRUE(g.sort(0, {SortOptions::Number, false, 1}));
    // "abc" equals everything, so it stays between its neighbours' runs; the two "10" keep their order (1 then 5).
    EXPECT_EQ(column(g, 0), QStringList({"", "-5", "10", "abc", "2", "10"}));
    EXPECT_EQ(column(g, 1), QStringList({"1", "5", "0", "2", "3", "4"}));
    // A successful ascending sort leaves tag 1; the descending sort below leaves -1.
    EXPECT_EQ(g.tag(), 1);
}

TEST(GridSort, PlainNumbersSortNumericallyAndDescendingKeepsTiesInOrder) {
    GridModel g = gridWith({"10", "9", "", "100", "9"});
    ASSERT_TRUE(g.sort(0, {SortOptions::Automatic, true, 1}));
    // Descending reverses the order of values, so the empty cell that leads an ascending sort
    // comes last, while the two "9" rows keep markers 1 then 4.
    EXPECT_EQ(column(g, 0), QStringList({"100", "10", "9", "9", ""}));
    EXPECT_EQ(column(g, 1), QStringList({"3", "0", "1", "4", "2"}));
    EXPECT_EQ(g.tag(), -1);
}

TEST(GridSort, AutomaticKindIsNumberOnlyWhenEveryCellIsItsOwnPlainNumber) {
    struct Case {
        QStringList cells;
        int kind;
    } cases[] = {
        {{"1", "2.5", "", "-3"}, SortOptions::Number},
        {{"1", "2.50"}, SortOptions::Text}, // "2.50" reads back as "2.5"
        {{"1", "x"}, SortOptions::Text},
        {{"1", " 2"}, SortOptions::Text},
    };
    // Number is chosen only when each cell is empty or a number whose formatted form is the same
    // text, so a leading space or a trailing zero makes the column Text.
    for (const Case& c : cases)
        EXPECT_EQ(gridWith(c.cells).automaticKind(0), c.kind) << c.cells.join('|').toStdString();
}

TEST(GridSort, TextComparesCodePageBytesAndFoldsCaseOnlyWithFlagZero) {
    GridModel g = gridWith({"b", "A", "a", "B", "中", "阿"});
    ASSERT_TRUE(g.sort(0, {SortOptions::Text, false, 0}));
    // Upper-case compare: a/A tie and keep order; the code page puts 阿 (a) before 中 (zh).
    EXPECT_EQ(column(g, 0), QStringList({"A", "a", "b", "B", "阿", "中"}));
    GridModel h = gridWith({"b", "A", "a", "B"});
    ASSERT_TRUE(h.sort(0, {SortOptions::Text, false, 1}));
    // With flag 1 case is not folded, so every capital sorts before every small letter: A, B, a,
    // b.
    EXPECT_EQ(column(h, 0), QStringList({"A", "B", "a", "b"}));
}

TEST(GridSort, FewerThanTwoDataRowsSortNothing) {
    GridModel g = gridWith({"2"});
    // Default options on a single data row return false and leave the tag and the cell unchanged.
    EXPECT_FALSE(g.sort(0, {}));
    EXPECT_EQ(g.tag(), 0);
    EXPECT_EQ(column(g, 0), QStringList({"2"}));
}

TEST(GridSort, MergeSortStaysAPermutationUnderANonTransitiveComparator) {
    QVector<int> items;
    // 7919 shares no factor with 1000, so i × 7919 mod 1000 visits each of 0..999 exactly once.
    for (int i = 0; i < 1000; ++i)
        items << (i * 7919) % 1000;
    // Multiples of 3 compare equal to everything, which breaks transitivity; finding 0..999 after
    // sorting a copy proves the merge lost or doubled no element.
    stableMergeSort(items, [](int r, int l) { return (r % 3 == 0 || l % 3 == 0) ? false : r < l; });
    QVector<int> sorted = items;
    std::sort(sorted.begin(), sorted.end());
    for (int i = 0; i < 1000; ++i)
        ASSERT_EQ(sorted[i], i);
}

TEST(GridRows, InsertAndDeleteFollowTheGridsRules) {
    GridModel g = gridWith({"a", "b"});
    EXPECT_FALSE(g.deleteRow(0)); // title row
    EXPECT_FALSE(g.deleteRow(3)); // beyond the last
    // Row 1 is the first data row, so the new empty row goes before "a", giving 4 rows.
    ASSERT_TRUE(g.insertRow(1));
    EXPECT_EQ(g.rowCount(), 4);
    EXPECT_EQ(column(g, 0), QStringList({"", "a", "b"}));
    ASSERT_TRUE(g.deleteRow(1));
    ASSERT_TRUE(g.deleteRow(1));
    EXPECT_EQ(column(g, 0), QStringList({"b"}));
    // The only data row is emptied, not removed.
    ASSERT_TRUE(g.deleteRow(1));
    EXPECT_EQ(g.rowCount(), 2);
    EXPECT_EQ(column(g, 0), QStringList({""}));
    // The marker column is cleared too, so the whole row is blank.
    EXPECT_EQ(g.cell(1, 1), "");
}

TEST(GridColumns, InsertCarriesPerColumnDataAndStopsAtFifty) {
    // Three columns and two rows, with one fixed column and one fixed row.
    GridModel g(3, 2, 1, 1);
    g.setFormatCode(1, 7);
    g.setPrintFlag(2, false);
    g.setCell(1, 1, "x");
    // Inserting at 1 shifts column 1's format code, column 2's print flag and the cell "x" one
    // column right; the new column starts with code 0.
    ASSERT_TRUE(g.insertColumn(1));
    EXPECT_EQ(g.formatCode(1), 0);
    EXPECT_EQ(g.formatCode(2), 7);
    EXPECT_FALSE(g.printFlag(3));
    EXPECT_EQ(g.cell(2, 1), "x");
    EXPECT_FALSE(g.deleteColumn(0)); // fixed column
    // Fills up to kMaxColumns, after which insertColumn refuses and the count stays put.
    while (g.columnCount() < kMaxColumns)
        ASSERT_TRUE(g.insertColumn(g.columnCount()));
    EXPECT_FALSE(g.insertColumn(1));
    EXPECT_EQ(g.columnCount(), kMaxColumns);
    // Deleting the inserted column 1 brings code 7 back to column 1.
    ASSERT_TRUE(g.deleteColumn(1));
    EXPECT_EQ(g.formatCode(1), 7);
    EXPECT_EQ(g.columnCount(), kMaxColumns - 1);
}

TEST(GridColumns, ChooserHidesUntickedWithMinusOneAndFitsTheTicked) {
    GridModel g(3, 2, 0, 1);
    g.setCell(0, 0, "金额(元)");
    g.setCell(1, 0, "名称");
    g.setCell(2, 0, "备注");
    g.setCell(0, 1, "1234");
    g.setColumnWidth(2, -1);
    // The chooser drops the bracketed part of "金额(元)"; a tick is false only where the width is -1.
    EXPECT_EQ(g.chooserCaptions(), QStringList({"金额", "名称", "备注"}));
    EXPECT_EQ(g.chooserTicks(), QList<bool>({true, true, false}));
    // Unticking column 0 hides it with -1. The ticked columns 1 and 2 fit their widest text: "名称"
    // and "备注" are 4 bytes each, so 7 × 4 + 5 = 33.
    g.applyChooser({false, true, true}, charWidth, 5);
    EXPECT_EQ(g.columnWidth(0), -1);
    EXPECT_EQ(g.columnWidth(1), 7 * 4 + 5);
    EXPECT_EQ(g.columnWidth(2), 7 * 4 + 5);
}

TEST(GridColumns, FitUsesTheWidestDisplayedTextAndKeepsEmptyColumns) {
    GridModel g(3, 3, 0, 1);
    g.setFormatCode(0, 3 * FormatDecimal + AlignRight);
    g.setCell(0, 1, "1234.5");
    g.setColumnWidth(1, 40);
    g.setColumnWidth(2, -1);
    g.setCell(2, 1, "hidden");
    // Column 0 is measured on its displayed text of 15 characters, so 7 × 15 plus padding 5 plus
    // the 2 passed here gives 112. Column 1 holds no text and keeps 40, and the hidden column
    // stays at -1 even though it holds text.
    g.fitAllColumns(true, 2, charWidth, 5);
    EXPECT_EQ(g.columnWidth(0), 7 * 15 + 5 + 2); // "       1,234.50"
    EXPECT_EQ(g.columnWidth(1), 40);
    EXPECT_EQ(g.columnWidth(2), -1);
}

TEST(GridFormats, DisplayTextFollowsTheFormatCodes) {
    testsupport::ProgramFolder folder;
    struct Case {
        int code;
        const char* cell;
        const char* shown;
    } cases[] = {
        {0, "1234.5", "1234.5"},
        {2, "1234.5", "1234.5"},
        {3, "1234.5", "          1,235"},
        {4, "-1234567.5", "     -1,234,568"},
        {6, "2.675", "           2.68"},
        {8, "0", "           0.00"},
        {9, "1234.5", "      ¥1,234.50"},
        {11, "-0.001", "          ¥0.00"},
        {11, "-12", "        -¥12.00"},
        {5, "12元", "12元"},
        {5, "", ""},
        {5, " 12 ", "             12"},
    };
    // Each case is checked against the table. Code 3 rounds 1234.5 to "1,235" padded to 15
    // characters. Code 11 shows -0.001 as "¥0.00" with no sign once rounded. Code 5 passes "12元"
    // through unchanged but trims and pads " 12 ".
    for (const Case& c : cases) {
        // One column with the same text in the caption row and the data row, so both rows are
        // checked on every case.
        GridModel g(1, 2, 0, 1);
        g.setFormatCode(0, c.code);
        g.setCell(0, 0, c.cell);
        g.setCell(0, 1, c.cell);
        EXPECT_EQ(g.displayText(0, 1), QString::fromUtf8(c.shown)) << c.code << " " << c.cell;
        EXPECT_EQ(g.displayText(0, 0), QString::fromUtf8(c.cell)) << "title rows keep their text";
    }
    EXPECT_EQ(num::formatGrouped(123456789012.345, 2).size(), 18); // wider than 15: no padding, nothing cut
}

TEST(GridSettingsFile, NameRuleCutsAtTheFirstDotUnlessItLeads) {
    testsupport::ProgramFolder folder;
    // The name is cut at its first dot and given ".PRN" in the program folder; a leading dot is
    // kept, and an empty name gives an empty path.
    EXPECT_EQ(GridModel::settingsPath("test"), folder.path() + "/test.PRN");
    EXPECT_EQ(GridModel::settingsPath("test.ini.bak"), folder.path() + "/test.PRN");
    EXPECT_EQ(GridModel::settingsPath(".hidden"), folder.path() + "/.hidden.PRN");
    EXPECT_EQ(GridModel::settingsPath(""), "");
}

TEST(GridSettingsFile, RoundTripKeepsEverySetting) {
    testsupport::ProgramFolder folder;
    GridModel g(4, 2, 0, 1);
    GridPrintSettings& s = g.printSettings;
    s.marginLeft = 1250;
    s.marginBottom = 900;
    s.orientation = "poLandscape";
    s.title = {true, "库存表", PrintLeft};
    s.subTitle = {true, "副", PrintRight};
    s.foot = {true, "表尾=说明", PrintCentre};
    s.pageNo = false;
    s.pageNoAlign = PrintRight;
    s.bodyFont = {"黑体", 10.5, 1 + 4, 255};
    s.bodyRow = true;
    g.setPrintFlag(2, false);
    const QString path = GridModel::settingsPath("test");
    // The fresh grid has the same column count, so the per-column print flags read back alongside
    // an equal GridPrintSettings.
    ASSERT_TRUE(g.writeSettings(path));

    GridModel back(4, 2, 0, 1);
    ASSERT_TRUE(back.readSettings(path));
    EXPECT_EQ(back.printSettings, s);
    EXPECT_EQ(QList<bool>({back.printFlag(0), back.printFlag(1), back.printFlag(2), back.printFlag(3)}),
              QList<bool>({true, true, false, true}));
    // A file that does not exist makes readSettings return false.
    EXPECT_FALSE(back.readSettings(folder.file("missing.PRN")));
}

TEST(GridSettingsFile, MissingKeysTakeTheFileDefaults) {
    testsupport::ProgramFolder folder;
    const QString path = folder.file("old.PRN");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // A hand-written file with an unparsable Left, a padded Top and an unknown Head alignment
    // code; every other key is absent.
    f.write("[Margin]\nLeft=abc\nTop= 800 \n[Boolean]\nTitle=1\n[FontSize]\nBody=12\n[Align]\nHead=7\n");
    f.close();
    GridModel g(2, 2, 0, 1);
    // The flag is set before reading so the test sees readSettings reset it when Cols is absent.
    g.setPrintFlag(1, false);
    ASSERT_TRUE(g.readSettings(path));
    const GridPrintSettings& s = g.printSettings;
    // "abc" does not parse, so Left takes the file default 1500; " 800 " is trimmed and read as
    // 800.
    EXPECT_EQ(s.marginLeft, 1500);
    EXPECT_EQ(s.marginTop, 800);
    EXPECT_TRUE(s.title.print);
    EXPECT_FALSE(s.pageNo);
    EXPECT_EQ(s.title.align, PrintRight); // no Align key: right, not the new grid's centre
    EXPECT_EQ(s.pageNoAlign, PrintRight);
    EXPECT_EQ(s.head.align, PrintCentre); // an unknown code reads as centre
    EXPECT_EQ(s.bodyFont.size, 12);
    EXPECT_EQ(s.titleFont, (FontSpec{"黑体", 13, 1, 0}));
    EXPECT_EQ(s.topFont, (FontSpec{"宋体", 9, 0, 0}));
    EXPECT_TRUE(g.printFlag(1)); // Cols missing: printed
}

TEST(GridText, ByteLengthCountsTwoForEveryNonAsciiCharacter) {
    EXPECT_EQ(byteLength("ab"), 2);
    EXPECT_EQ(byteLength("商品a"), 5);
    // U+20000 takes two UTF-16 units yet counts 2 in all, so the count goes by character, not by
    // unit.
    EXPECT_EQ(byteLength(QString::fromUcs4(U"\U00020000")), 2);
}
