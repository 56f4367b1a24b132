/*
 * Tests the print catalogue: a fixed list of printable tables, each with numbered tick boxes that
 * pair a caption with a database column. The helpers build tick patterns by 1-based position or
 * from each box's default, and tickedCaptions and tickedColumns turn a pattern into caption and
 * column rows in catalogue order. The tests pin down list order and box counts, unique captions
 * and columns within a list so a saved choice reloads onto the same boxes, the two fixed boxes
 * that stay ticked, and default rows that start with a list-specific first entry such as wplxzw or
 * wplxyw.
 */
#include "common/printcatalogue.h"

#include <gtest/gtest.h>

#include <QSet>

#include <initializer_list>
#include <iterator>
#include <ostream>
#include <stdexcept>
#include <string>

// Readable failure output instead of gtest's byte dump.
static void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

namespace {

using printcat::PrintList;

// Catalogue keys, titles and captions are compared as UTF-8 literals, so every expected text goes
// through this.
QString u8(const char* s) {
    return QString::fromUtf8(s);
}

QStringList u8list(std::initializer_list<const char*> items) {
    QStringList list;
    for (const char* s : items)
        list.append(QString::fromUtf8(s));
    return list;
}

// Throws rather than returning null, so a mistyped key fails the test with its name instead of
// dereferencing a null pointer.
const PrintList& listOf(const char* key) {
    const PrintList* list = printcat::findPrintList(u8(key));
    if (!list)
        throw std::runtime_error(std::string("unknown print key ") + key);
    return *list;
}

// Tick pattern with exactly the given 1-based positions ticked.
QList<bool> ticksAt(const PrintList& list, std::initializer_list<int> positions) {
    // Positions are 1-based like Box::pos, so ticksAt(list, {3}) sets index 2.
    QList<bool> ticks(list.boxes.size(), false);
    for (int pos : positions)
        ticks[pos - 1] = true;
    return ticks;
}

// One entry per box in catalogue order, taken from each box's defaultTicked.
QList<bool> defaults(const PrintList& list) {
    QList<bool> ticks;
    for (const printcat::Box& box : list.boxes)
        ticks.append(box.defaultTicked);
    return ticks;
}

// Expected key, title, source table, box count and number of default-ticked boxes for one list.
struct ListCase {
    const char* key;
    const char* title;
    const char* sourceTable;
    int boxes;
    int defaultTicked;
};

// Chooser order: the stocktake detail list follows the loss detail list, before the document lists.
const ListCase kLists[] = {
    {"wldw", "供应商信息表", "往来单位信息表", 14, 7},    {"hpzl", "货品信息表", "货品信息表", 13, 8},
    {"hprk", "入库信息详表", "入库信息详表", 16, 7},      {"hpck", "出库信息详表", "出库信息详表", 16, 7},
    {"hptk", "调库信息详表", "调库信息详表", 16, 8},      {"hpsh", "损耗信息详表", "损耗信息详表", 15, 8},
    {"hppd", "盘点信息详表", "盘点信息详表", 16, 12},     {"rkcx", "入库信息表", "入库信息表", 10, 10},
    {"ckcx", "出库信息表", "出库信息表", 10, 10},         {"tkcx", "调库信息表", "调库信息表", 9, 9},
    {"shcx", "损耗信息表", "损耗信息表", 8, 8},           {"kccx", "库存信息表", "库存信息表", 9, 9},
    {"kcjjx", "警戒线信息表", "警戒线信息表", 11, 11},    {"pdcx", "盘点信息表", "盘点信息表", 6, 6},
    {"wplx", "货品流向信息表", "物品流向信息表", 17, 11},
};

TEST(PrintCatalogue, ListsAppearInChooserOrderWithTheirBoxCounts) {
    const QList<PrintList>& lists = printcat::printLists();
    ASSERT_EQ(lists.size(), qsizetype(std::size(kLists)));
    for (qsizetype i = 0; i < lists.size(); ++i) {
        const ListCase& c = kLists[i];
        SCOPED_TRACE(c.key);
        const PrintList& list = lists.at(i);
        EXPECT_EQ(list.key, u8(c.key));
        EXPECT_EQ(list.title, u8(c.title));
        EXPECT_EQ(list.sourceTable, u8(c.sourceTable));
        EXPECT_EQ(list.boxes.size(), c.boxes);
        // The default-ticked count is measured through tickedColumns, so it also checks that the
        // default pattern maps to that many columns.
        EXPECT_EQ(printcat::tickedColumns(list, defaults(list)).size(), c.defaultTicked);
        // findPrintList must return a pointer into the list that printLists holds, not to a copy.
        EXPECT_EQ(printcat::findPrintList(list.key), &list);
    }
}

TEST(PrintCatalogue, FindPrintListMatchesKeysExactly) {
    // Keys match whole and case-sensitively: empty, upper-case or extended keys give null.
    EXPECT_EQ(printcat::findPrintList(QString()), nullptr);
    EXPECT_EQ(printcat::findPrintList(u8("HPRK")), nullptr);
    EXPECT_EQ(printcat::findPrintList(u8("hprkzw")), nullptr);
}

TEST(PrintCatalogue, EveryListIsWellFormedForSaveAndLoad) {
    for (const PrintList& list : printcat::printLists()) {
        SCOPED_TRACE(list.key.toStdString());
        // No list may have more boxes than the catalogue's column limit kMaxColumns.
        EXPECT_LE(list.boxes.size(), printcat::kMaxColumns);
        QSet<QString> columns;
        QSet<QString> captions;
        for (qsizetype i = 0; i < list.boxes.size(); ++i) {
            const printcat::Box& box = list.boxes.at(i);
            // pos must equal the index plus one, which ticksAt and every tick list rely on.
            EXPECT_EQ(box.pos, i + 1);
            EXPECT_FALSE(box.caption.isEmpty());
            EXPECT_FALSE(box.column.isEmpty());
            // A load ticks every box carrying the stored name, so two boxes must never share one.
            EXPECT_FALSE(columns.contains(box.column)) << box.column.toStdString();
            EXPECT_FALSE(captions.contains(box.caption)) << box.caption.toStdString();
            columns.insert(box.column);
            captions.insert(box.caption);
            if (box.fixed) {
                // A fixed box must also be default-ticked, so the default rows and a cleared
                // pattern agree on it.
                EXPECT_TRUE(box.defaultTicked) << box.pos;
            }
        }
    }
}

TEST(PrintCatalogue, OnlyTheTwoStocktakeAmountBoxesAreFixedAndSurviveClearAll) {
    struct FixedCase {
        const char* key;
        int pos;
        const char* caption; // the two lists spell 帐/账 differently and each keeps its own
    };
    const FixedCase cases[] = {{"hppd", 11, "账面金额"}, {"pdcx", 3, "帐面金额"}};

    // Exactly two fixed boxes exist across all lists; each still gives its caption and the column
    // je when every tick is cleared.
    int fixedCount = 0;
    for (const PrintList& list : printcat::printLists()) {
        for (const printcat::Box& box : list.boxes)
            fixedCount += box.fixed ? 1 : 0;
    }
    EXPECT_EQ(fixedCount, 2);

    for (const FixedCase& c : cases) {
        SCOPED_TRACE(c.key);
        const PrintList& list = listOf(c.key);
        const printcat::Box& box = list.boxes.at(c.pos - 1);
        EXPECT_TRUE(box.fixed);
        EXPECT_EQ(box.caption, u8(c.caption));
        EXPECT_EQ(box.column, u8("je"));
        const QList<bool> none(list.boxes.size(), false);
        EXPECT_EQ(printcat::tickedCaptions(list, none), QStringList{u8(c.caption)});
        EXPECT_EQ(printcat::tickedColumns(list, none), QStringList{u8("je")});
    }

    const PrintList& goodsIn = listOf("hprk");
    // An ordinary list with all ticks cleared gives no columns at all.
    EXPECT_TRUE(printcat::tickedColumns(goodsIn, QList<bool>(goodsIn.boxes.size(), false)).isEmpty());
}

TEST(PrintCatalogue, OnlyTheGoodsInPartnerBoxShowsALabelOtherThanItsCaption) {
    for (const PrintList& list : printcat::printLists()) {
        for (const printcat::Box& box : list.boxes) {
            // Box 3 of rkcx is the single exception, checked on its own below.
            if (list.key == u8("rkcx") && box.pos == 3)
                continue;
            EXPECT_EQ(box.label, box.caption) << list.key.toStdString() << ' ' << box.pos;
        }
    }
    const PrintList& rkcx = listOf("rkcx");
    EXPECT_EQ(rkcx.boxes.at(2).label, u8("供应商名称"));
    // tickedCaptions gives the caption, not the label shown for the box.
    EXPECT_EQ(printcat::tickedCaptions(rkcx, ticksAt(rkcx, {3})), QStringList{u8("发货单位")});
    EXPECT_EQ(printcat::tickedColumns(rkcx, ticksAt(rkcx, {3})), QStringList{u8("dwjc")});
}

TEST(PrintCatalogue, DefaultAmountAndRemarkTicksOfTheDetailLists) {
    struct Case {
        const char* key;
        const char* remarkColumn;
        bool amountTicked;
        bool remarkTicked;
    };
    // Defaults differ per detail list: goods-in prints the amount but not the remark, goods-out
    // the remark but not the amount, and hpck reuses the rkbz remark column.
    const Case cases[] = {
        {"hprk", "rkbz", true, false},
        {"hpck", "rkbz", false, true},
        {"hptk", "tkbz", true, true},
        {"hpsh", "shbz1", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        const QStringList columns = printcat::defaultColumnRow(listOf(c.key));
        EXPECT_EQ(columns.contains(u8("je")), c.amountTicked);
        EXPECT_EQ(columns.contains(u8(c.remarkColumn)), c.remarkTicked);
    }
}

TEST(PrintCatalogue, DefaultRowsHoldTheDefaultBoxesInCatalogueOrder) {
    const PrintList& flow = listOf("wplx");
    // Default rows are the default boxes in position order, after a first entry that is neither a
    // box caption nor a column.
    EXPECT_EQ(printcat::defaultCaptionRow(flow),
              u8list({"wplxzw", "录单日期", "单位", "入库数量", "入库单价", "入库金额", "出库数量", "出库单价",
                      "出库金额", "结存数量", "结存单价", "结存金额"}));
    EXPECT_EQ(printcat::defaultColumnRow(flow),
              u8list({"wplxyw", "rdrq", "dw", "rksl", "rkdj", "rkje", "cksl", "ckdj", "ckje", "kcsl", "kcdj", "kcje"}));

    const PrintList& stocktake = listOf("hppd");
    EXPECT_EQ(printcat::defaultCaptionRow(stocktake),
              u8list({"hppdzw", "单据编号", "盘点日期", "货品简名", "单位", "账面数量", "账面单价", "账面金额",
                      "实际数量", "实际单价", "实际金额", "损溢数量", "损溢金额"}));
    EXPECT_EQ(printcat::defaultColumnRow(stocktake), u8list({"hppdyw", "pdhm", "pdrq", "jm", "dw", "sl", "pjdj", "je",
                                                             "sjsl", "sjdj", "sjje", "sysl", "syje"}));

    const PrintList& partners = listOf("wldw");
    EXPECT_EQ(printcat::defaultCaptionRow(partners),
              u8list({"wldwzw", "供应商简称", "供应商编号", "联系人", "手机", "电话", "地址", "E-MAIL"}));
    EXPECT_EQ(printcat::defaultColumnRow(partners),
              u8list({"wldwyw", "dwjc", "dwbh", "nsr", "sj", "tel", "dz", "email"}));
}

TEST(PrintCatalogue, TickedBoxesFillColumnsFromTheFirstInCatalogueOrder) {
    const PrintList& loss = listOf("hpsh");
    // The result follows catalogue positions, so boxes 13 to 15 come out as position 13, 14, 15
    // regardless of how the pattern was built.
    EXPECT_EQ(printcat::tickedCaptions(loss, ticksAt(loss, {13, 14, 15})), u8list({"货位", "备注", "金额"}));
    EXPECT_EQ(printcat::tickedColumns(loss, ticksAt(loss, {13, 14, 15})), u8list({"hw", "shbz1", "je"}));

    // Missing tick entries count as cleared.
    EXPECT_EQ(printcat::tickedColumns(loss, {false, true}), u8list({"rdrq"}));

    const PrintList& flow = listOf("wplx");
    EXPECT_EQ(printcat::tickedColumns(flow, ticksAt(flow, {17})), u8list({"kcje"}));
    // Ticking every box gives all 17 columns from position 1 to 17.
    const QStringList all = printcat::tickedColumns(flow, QList<bool>(flow.boxes.size(), true));
    ASSERT_EQ(all.size(), 17);
    EXPECT_EQ(all.first(), u8("rdrq"));
    EXPECT_EQ(all.last(), u8("kcje"));
}

} // namespace
