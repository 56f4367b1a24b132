#include "stocktakewindowfixture.h"
#include "tests/support/quickclerk.h"

#include "documents/stocktake.h"
#include "masterdata/unitservice.h"

#include "common/sqlitefile.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QToolButton>
#include <functional>

using namespace documents;

namespace {

// Another clerk's KORVEX on the same set file counting through the stocktake's service as its window does:
// "keep"|"end" path new|continue warehouse code quantity lists the stock, starts a new count (or continues the kept
// one), counts the row of that warehouse and code as `quantity`, then keeps the count (临时存盘) and reports "kept",
// or ends it under the day's next number and posts it and reports "ended <number>"; "refused <text>" otherwise.
TEST(StocktakeOtherClerk, KeepsACount) {
    const QStringList args = testsupport::childArguments();
    if (args.value(0) != "keep" && args.value(0) != "end")
        GTEST_SKIP() << "run by the StocktakeClerks tests";
    const SqliteFile set = SqliteFile::open(args.at(1));
    StocktakeModel model;
    model.setListing(Stocktake::listing(set.db(), {}, "0.00"));
    if (args.at(2) == "new")
        model.startCount("0.00", "2026-03-10");
    int at = -1;
    for (int i = 0; i < model.rowCount() && at < 0; ++i)
        if (model.cell(i, pd::Warehouse) == args.at(3) && model.cell(i, pd::Code) == args.at(4))
            at = i;
    ASSERT_GE(at, 0);
    StocktakeRow r = model.rows().at(at);
    r[pd::Quantity] = args.at(5);
    ASSERT_TRUE(Stocktake::recompute(r, "0.00"));
    model.setCells(at, r, {pd::Quantity, pd::Amount, pd::DiffQuantity, pd::DiffAmount});
    try {
        if (args.at(0) == "keep") {
            Stocktake::saveTemporary(set.db(), model.count(), "0.00");
            testsupport::report(QStringLiteral("kept"));
            return;
        }
        const DocumentNumber n = Stocktake::nextNumber(set.db(), QDate(2026, 3, 10));
        const Stocktake::EndResult ended =
            Stocktake::endAndPost(set.db(), {n.number, n.serial, "2026-03-10", "other"}, model.count(), "0.00", true);
        testsupport::report(ended.status == Stocktake::EndStatus::Ended ? QStringLiteral("ended ") + n.number
                                                                        : QStringLiteral("refused taken"));
    } catch (const Failure& e) {
        testsupport::report(QStringLiteral("refused ") + e.text());
    }
}

// Clerks counting with the stocktake window as they work: in one window after an end, against another clerk's
// program on the same set, without posting, with bad input, across a change of unit.
class StocktakeClerks : public StocktakeWindowFixture {
protected:
    QString number() const { return w->findChild<QLineEdit*>("Edit3")->text(); }
    // Another clerk's program keeps `quantity` on a row (StocktakeOtherClerk.KeepsACount).
    void otherClerkKeeps(const QString& mode, const QString& warehouse, const QString& code, const QString& quantity) {
        testsupport::OtherProgram other("StocktakeOtherClerk.KeepsACount",
                                        {"keep", data()->filePath(), mode, warehouse, code, quantity});
        EXPECT_EQ(other.waitFor("kept"), "");
        EXPECT_EQ(other.finish(), 0) << other.reports().join(" / ").toStdString();
    }
    // Ends the count on screen, answering yes to ending and `post` to posting.
    void end(bool post) {
        m_boxes.script(dialogs::Button::Yes);
        m_boxes.script(post ? dialogs::Button::Yes : dialogs::Button::No);
        w->ToolButton15Click();
    }
    void refresh() {
        m_boxes.script(dialogs::Button::Yes);
        w->ToolButton13Click();
    }
    double stockOf(const QString& code, const char* column) const { return stockRow(code).value(column).toDouble(); }
    QVariant lineOf(const QString& stocktake, const QString& code, const char* column) const {
        return sql::scalar(db(), QString("SELECT %1 FROM 盘点信息详表 WHERE pdhm=? AND bm=?").arg(column),
                           {stocktake, code});
    }
    // The stored header's three amounts and the sums of its lines, each to the cent.
    void expectHeaderIsItsLines(const QString& stocktake) const {
        const QVariantList header =
            sql::rowValues(db(), "SELECT je, sjje, syje FROM 盘点信息表 WHERE pdhm=?", {stocktake}).value(0);
        const QVariantList lines =
            sql::rowValues(db(), "SELECT sum(je), sum(sjje), sum(syje) FROM 盘点信息详表 WHERE pdhm=?", {stocktake})
                .value(0);
        ASSERT_EQ(header.size(), 3);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(num::formatAmount(header.at(i).toDouble(), "0.00"),
                      num::formatAmount(lines.at(i).toDouble(), "0.00"))
                << i;
    }
    int rowOf(const QString& warehouse, const QString& code) const {
        for (int i = 0; i < w->model()->rowCount(); ++i)
            if (cell(i, pd::Warehouse) == warehouse && cell(i, pd::Code) == code)
                return i;
        ADD_FAILURE() << "no row " << warehouse.toStdString() << " " << code.toStdString();
        return 0;
    }
    // Text pasted over the open editor's text, with the keys' texts a keyboard sends (control characters).
    void paste(const QString& text) {
        QGuiApplication::clipboard()->setText(text);
        QWidget* editor = w->grid()->editor();
        ASSERT_NE(editor, nullptr);
        for (const auto& [k, ch] : {std::pair{Qt::Key_A, u'\x01'}, std::pair{Qt::Key_V, u'\x16'}}) {
            QKeyEvent press(QEvent::KeyPress, k, Qt::ControlModifier, QString(QChar(ch)));
            QCoreApplication::sendEvent(editor, &press);
        }
    }
    int stocktakes() const { return sql::scalar(db(), "SELECT count(*) FROM 盘点信息表").toInt(); }
    int lines() const { return sql::scalar(db(), "SELECT count(*) FROM 盘点信息详表").toInt(); }
};

// 结束盘点 with posting, then 新盘点 in the same window: the new count starts from the stock as the posting left it,
// and counting what is there posts nothing more.
TEST_F(StocktakeClerks, ANewCountAfterAnEndInTheSameWindowStartsFromTheBookAsItIs) {
    w->ToolButton2Click();
    ASSERT_EQ(cell(0, pd::Code), "0001");
    countRow(0, "602");
    endAndPost();
    ASSERT_EQ(m_boxes.texts().last(), "此次盘点成功！");
    ASSERT_EQ(stockOf("0001", "sl"), 602);

    w->ToolButton2Click();
    EXPECT_EQ(cell(0, pd::BookQuantity), "602");
    EXPECT_EQ(cell(0, pd::BookAmount), "11739.00"); // 602 × 19.50
    countRow(0, "602");
    EXPECT_EQ(cell(0, pd::DiffQuantity), "0");
    endAndPost();
    EXPECT_EQ(m_boxes.texts().last(), "此次盘点成功！");
    EXPECT_EQ(stockOf("0001", "sl"), 602);
    EXPECT_EQ(num::formatAmount(stockOf("0001", "je"), "0.00"), "11739.00");
    EXPECT_EQ(lineOf(number(), "0001", "sysl").toDouble(), 0);
    EXPECT_EQ(lineOf(number(), "0001", "syje").toDouble(), 0);
}

// The window is open with the stock listed when another clerk's goods-in of 5 lands; 新盘点 then counts against the
// stock as it is, and counting what is there (605) leaves it at 605.
TEST_F(StocktakeClerks, ANewCountInAWindowOpenedEarlierStartsFromTheBookAsItIs) {
    ASSERT_EQ(cell(0, pd::BookQuantity), "600");
    otherClerkSavesAGoodsIn();
    ASSERT_EQ(stockOf("0001", "sl"), 605);

    w->ToolButton2Click();
    EXPECT_EQ(cell(0, pd::BookQuantity), "605");
    EXPECT_EQ(cell(0, pd::BookAmount), "11797.50"); // 600 × 19.50 + 5 × 19.50
    countRow(0, "605");
    endAndPost();
    EXPECT_EQ(m_boxes.texts().last(), "此次盘点成功！");
    EXPECT_EQ(stockOf("0001", "sl"), 605);
    EXPECT_EQ(num::formatAmount(stockOf("0001", "je"), "0.00"), "11797.50");
}

// This window counts 0001 as 602, another clerk's program keeps 598 on the same row: this window's 临时存盘 and
// 结束盘点 are refused naming the goods, nothing is written and the grid stays as typed; 刷新 shows the other count,
// which then ends as that count, its header the sums of its lines.
TEST_F(StocktakeClerks, AnotherClerksCountOnTheSameRowIsNotOverwrittenOrTakenUnseen) {
    const struct {
        const char* name;
        bool keptFirst;    // this window kept its count before the other clerk kept theirs
        const char* other; // how the other clerk's count started
    } cases[] = {
        {"kept here, then continued there", true, "continue"},
        {"typed here, a new count kept there", false, "new"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        w->ToolButton11Click();
        // Each case on the demo stock, never counted.
        sql::exec(db(), "UPDATE 库存信息表 SET sjsl=NULL, sjdj=NULL, sjje=NULL, sysl=NULL, syje=NULL, zmsl=NULL, "
                        "zmdj=NULL, zmje=NULL, pdhm=NULL");
        sql::exec(db(), "UPDATE 库存信息表 SET sl=600, pjdj=19.5, je=11700 WHERE ckmc='总仓库' AND bm='0001'");
        open();
        w->ToolButton2Click();
        ASSERT_EQ(cell(0, pd::Code), "0001");
        countRow(0, "602");
        if (k.keptFirst) {
            w->ToolButton9Click();
            ASSERT_EQ(m_boxes.texts().last(), "盘点临时存盘成功！");
        }
        countRow(0, "603");
        otherClerkKeeps(k.other, "总仓库", "0001", "598");
        ASSERT_EQ(stockOf("0001", "sjsl"), 598);
        const int before = stocktakes();

        w->ToolButton9Click();
        EXPECT_EQ(m_boxes.texts().last(), "仓库【总仓库】中货品【A4复印纸】在上一时刻已被其它用户盘点，无法临时存盘！");
        end(true);
        EXPECT_EQ(m_boxes.texts().last(), "仓库【总仓库】中货品【A4复印纸】在上一时刻已被其它用户盘点，无法结束盘点！");
        EXPECT_EQ(stocktakes(), before);
        EXPECT_EQ(lineOf(number(), "0001", "sjsl"), QVariant());
        EXPECT_EQ(stockOf("0001", "sjsl"), 598);
        EXPECT_EQ(stockOf("0001", "sl"), 600);
        EXPECT_EQ(cell(0, pd::Quantity), "603");
        EXPECT_EQ(cell(0, pd::Amount), "11758.50"); // 603 × 19.50
        EXPECT_TRUE(enabled("ToolButton15"));

        refresh();
        EXPECT_EQ(cell(0, pd::Quantity), "598");
        EXPECT_EQ(cell(0, pd::DiffAmount), "-39.00"); // (598 − 600) × 19.50
        endAndPost();
        EXPECT_EQ(m_boxes.texts().last(), "此次盘点成功！");
        EXPECT_EQ(lineOf(number(), "0001", "sjsl").toDouble(), 598);
        EXPECT_EQ(lineOf(number(), "0001", "sysl").toDouble(), -2);
        EXPECT_EQ(num::formatAmount(lineOf(number(), "0001", "syje").toDouble(), "0.00"), "-39.00");
        expectHeaderIsItsLines(number());
        EXPECT_EQ(stockOf("0001", "sl"), 598);
        EXPECT_EQ(num::formatAmount(stockOf("0001", "je"), "0.00"), "11661.00"); // 598 × 19.50
    }
}

// A clerk alone on the set clears a counted figure after 新盘点 (Backspace, Enter) and keeps the count, then types
// the figure again and keeps it: the own keep never reads as another clerk's count, whatever the stock row held
// before (never counted, or a figure kept by an earlier count), and the count ends and posts as typed.
TEST_F(StocktakeClerks, ACountedFigureClearedAndKeptNeverReadsAsAnotherClerksCount) {
    const struct {
        const char* name;
        int column;
        const char* before; // the working figures the stock row holds as the window opens
    } cases[] = {
        {"quantity, never counted", pd::Quantity, "sjsl=NULL, sjdj=NULL"},
        {"quantity, an earlier count kept 598", pd::Quantity, "sjsl=598, sjdj=19.5"},
        {"price, an earlier count kept 21", pd::Price, "sjsl=600, sjdj=21"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        w->ToolButton11Click();
        sql::exec(db(), "UPDATE 库存信息表 SET sjsl=NULL, sjdj=NULL, sjje=NULL, sysl=NULL, syje=NULL, zmsl=NULL, "
                        "zmdj=NULL, zmje=NULL, pdhm=NULL");
        sql::exec(db(), QString("UPDATE 库存信息表 SET sl=600, pjdj=19.5, je=11700, %1 WHERE ckmc='总仓库' AND "
                                "bm='0001'")
                            .arg(k.before));
        open();
        w->ToolButton2Click();
        ASSERT_EQ(cell(0, pd::Code), "0001");
        w->grid()->setFocus();
        w->grid()->setCurrent(0, k.column);
        key(Qt::Key_F2);
        ASSERT_NE(w->grid()->editor(), nullptr);
        QTest::keyClick(w->grid()->editor(), Qt::Key_A, Qt::ControlModifier);
        key(Qt::Key_Backspace);
        key(Qt::Key_Return);
        ASSERT_EQ(w->model()->cell(0, k.column), "");
        w->ToolButton9Click();
        ASSERT_EQ(m_boxes.texts().last(), "盘点临时存盘成功！");

        w->grid()->setCurrent(0, k.column);
        type(k.column == pd::Quantity ? "606" : "20");
        key(Qt::Key_Return);
        w->ToolButton9Click();
        EXPECT_EQ(m_boxes.texts().last(), "盘点临时存盘成功！");
        w->ToolButton9Click();
        EXPECT_EQ(m_boxes.texts().last(), "盘点临时存盘成功！");
        endAndPost();
        EXPECT_EQ(m_boxes.texts().last(), "此次盘点成功！");
        if (k.column == pd::Quantity) {
            EXPECT_EQ(stockOf("0001", "sl"), 606);
            EXPECT_EQ(num::formatAmount(stockOf("0001", "je"), "0.00"), "11817.00"); // 606 × 19.50
        } else {
            EXPECT_EQ(stockOf("0001", "sl"), 600);
            EXPECT_EQ(num::formatAmount(stockOf("0001", "je"), "0.00"), "12000.00"); // 600 × 20
        }
    }
}

// This window and another clerk's program both start a count under the day's first number; the other ends it first.
// This window's end is refused, and after 刷新 it keeps and ends its count under a fresh number, never under the one
// already ended.
TEST_F(StocktakeClerks, AfterAnotherClerkEndedUnderTheSameNumberTheCountGoesOnUnderANewOne) {
    w->ToolButton2Click();
    const QString first = number();
    ASSERT_EQ(first, "PDD-2026-03-10-00001");
    countRow(0, "602");
    testsupport::OtherProgram other("StocktakeOtherClerk.KeepsACount",
                                    {"end", data()->filePath(), "new", "总仓库", "0001", "598"});
    EXPECT_EQ(other.waitFor("ended PDD-2026-03-10-00001"), "");
    EXPECT_EQ(other.finish(), 0) << other.reports().join(" / ").toStdString();
    ASSERT_EQ(stockOf("0001", "sl"), 598);

    end(true);
    EXPECT_EQ(m_boxes.texts().last(), "你刚才的单据号在上一时刻已被其它用户登记，请重新登记新单据！");
    EXPECT_EQ(stocktakes(), 1);
    refresh();
    EXPECT_EQ(cell(0, pd::Quantity), "598");
    EXPECT_NE(number(), first);
    countRow(0, "597");
    w->ToolButton9Click();
    EXPECT_EQ(m_boxes.texts().last(), "盘点临时存盘成功！");
    EXPECT_NE(number(), first);
    endAndPost();
    EXPECT_EQ(m_boxes.texts().last(), "此次盘点成功！");
    EXPECT_EQ(stocktakes(), 2);
    EXPECT_EQ(number(), "PDD-2026-03-10-00002");
    EXPECT_EQ(lineOf(number(), "0001", "sjsl").toDouble(), 597);
    EXPECT_EQ(stockOf("0001", "sl"), 597);
}

// A count kept at 598 in this window, then another clerk goes on with it, counts 597 and ends it with posting under
// the day's first number: 临时存盘 here is refused as 结束盘点 is, naming the goods; nothing is stored and the count's
// number stays.
TEST_F(StocktakeClerks, AKeepAfterAnotherClerksEndIsRefusedAndKeepsItsNumber) {
    w->ToolButton2Click();
    const QString first = number();
    ASSERT_EQ(cell(0, pd::Code), "0001");
    countRow(0, "598");
    w->ToolButton9Click();
    ASSERT_EQ(m_boxes.texts().last(), "盘点临时存盘成功！");
    testsupport::OtherProgram other("StocktakeOtherClerk.KeepsACount",
                                    {"end", data()->filePath(), "continue", "总仓库", "0001", "597"});
    EXPECT_EQ(other.waitFor("ended " + first), "");
    EXPECT_EQ(other.finish(), 0) << other.reports().join(" / ").toStdString();
    ASSERT_EQ(stockOf("0001", "sl"), 597);

    w->ToolButton9Click();
    EXPECT_NE(m_boxes.texts().last(), "盘点临时存盘成功！");
    EXPECT_TRUE(m_boxes.texts().last().contains("在上一时刻已被其它用户盘点")) << m_boxes.texts().last().toStdString();
    EXPECT_EQ(number(), first);
    EXPECT_EQ(stockOf("0001", "sl"), 597);
    EXPECT_EQ(stockOf("0001", "sjsl"), 597);
    EXPECT_EQ(cell(0, pd::Quantity), "598"); // the grid keeps what this clerk counted
    end(true);                               // refused too: its number is taken
    EXPECT_EQ(stocktakes(), 1);
    EXPECT_EQ(stockOf("0001", "sl"), 597);
}

// 结束盘点 without posting stores the count on screen as its lines, leaves the working columns as the last 临时存盘
// left them (or as they were, never kept), and ends the count: neither this window nor one opened later offers to
// continue it.
TEST_F(StocktakeClerks, AnEndWithoutPostingEndsTheCount) {
    for (const bool kept : {true, false}) {
        SCOPED_TRACE(kept ? "kept, typed again, ended" : "typed and ended");
        w->ToolButton2Click();
        countRow(0, "602");
        if (kept)
            w->ToolButton9Click();
        countRow(0, "603");
        const QSqlRecord working = stockRow("0001");
        end(false);
        EXPECT_EQ(m_boxes.texts().last(), "此次盘点成功！");
        const QString ended = number();
        EXPECT_EQ(lineOf(ended, "0001", "sjsl").toDouble(), 603);
        EXPECT_EQ(lineOf(ended, "0001", "sysl").toDouble(), 3);
        EXPECT_EQ(num::formatAmount(lineOf(ended, "0001", "syje").toDouble(), "0.00"), "58.50"); // 3 × 19.50
        EXPECT_EQ(lines(), stockRows() * (kept ? 1 : 2));
        expectHeaderIsItsLines(ended);
        const QSqlRecord after = stockRow("0001");
        for (const char* column : {"sl", "pjdj", "je", "sjsl", "sjdj", "sjje", "sysl", "syje", "pdrq"})
            EXPECT_EQ(after.value(column), working.value(column)) << column;
        if (kept) {
            EXPECT_EQ(after.value("sjsl").toDouble(), 602);
        }
        EXPECT_FALSE(enabled("ToolButton3"));

        w->ToolButton11Click();
        open();
        EXPECT_FALSE(enabled("ToolButton3")) << "the ended count is no longer in progress";
        EXPECT_EQ(cell(0, pd::Quantity), "0");
    }
}

// A count of 0001's price only (600 at 21.00 against 600 at 19.50), kept; another clerk's goods-in of 5 at 19.50;
// the posting moves the stock by the line's difference in quantity and in amount, and the average follows.
TEST_F(StocktakeClerks, APostingMovesTheStockByItsLinesDifference) {
    w->ToolButton2Click();
    w->grid()->setCurrent(0, pd::Price);
    w->grid()->setText(0, pd::Price, "21");
    w->Edit6Change();
    ASSERT_EQ(cell(0, pd::Amount), "12600.00");   // 600 × 21
    ASSERT_EQ(cell(0, pd::DiffAmount), "900.00"); // 12600 − 11700
    w->ToolButton9Click();
    otherClerkSavesAGoodsIn();
    ASSERT_EQ(num::formatAmount(stockOf("0001", "je"), "0.00"), "11797.50");

    endAndPost();
    EXPECT_TRUE(m_boxes.texts().last().startsWith("此次盘点成功！")) << m_boxes.texts().last().toStdString();
    EXPECT_EQ(lineOf(number(), "0001", "sysl").toDouble(), 0);
    EXPECT_EQ(num::formatAmount(lineOf(number(), "0001", "je").toDouble(), "0.00"), "11700.00");
    EXPECT_EQ(num::formatAmount(lineOf(number(), "0001", "sjje").toDouble(), "0.00"), "12600.00");
    EXPECT_EQ(num::formatAmount(lineOf(number(), "0001", "syje").toDouble(), "0.00"), "900.00");
    EXPECT_EQ(stockOf("0001", "sl"), 605);                                   // 605 + 0
    EXPECT_EQ(num::formatAmount(stockOf("0001", "je"), "0.00"), "12697.50"); // 11797.50 + 900.00
    EXPECT_EQ(num::formatAmount(stockOf("0001", "pjdj"), "0.00"), "20.99");  // 12697.50 / 605 = 20.9876…
}

// A count that is no number pasted into the counted quantity is refused once, and the cell keeps the count and
// amount it had; the count then ends as it stood.
TEST_F(StocktakeClerks, ABadCountChangesNothing) {
    w->ToolButton2Click();
    w->grid()->setFocus();
    w->grid()->setCurrent(0, pd::Quantity);
    type("602");
    ASSERT_EQ(cell(0, pd::Quantity), "602");
    ASSERT_EQ(cell(0, pd::Amount), "11739.00");
    for (const char* bad : {"１２３", "12abc", "NaN"}) {
        SCOPED_TRACE(bad);
        const qsizetype boxes = m_boxes.texts().size();
        paste(QString::fromUtf8(bad));
        QCoreApplication::processEvents();
        EXPECT_EQ(m_boxes.texts().mid(boxes), QStringList{"数量或单价为非法数字！"});
        EXPECT_EQ(cell(0, pd::Quantity), "602");
        EXPECT_EQ(cell(0, pd::Amount), "11739.00");
        EXPECT_EQ(cell(0, pd::DiffQuantity), "2");
    }
    // Pasted and entered at once, before the grid's echo has read it: refused as the editor hands it over.
    const qsizetype boxes = m_boxes.texts().size();
    paste("NaN");
    key(Qt::Key_Return);
    EXPECT_EQ(m_boxes.texts().mid(boxes), QStringList{"数量或单价为非法数字！"});
    EXPECT_EQ(w->model()->cell(0, pd::Quantity), "602");
    EXPECT_EQ(cell(0, pd::Amount), "11739.00");
    endAndPost();
    EXPECT_EQ(m_boxes.texts().last(), "此次盘点成功！");
    EXPECT_EQ(stockOf("0001", "sl"), 602);
    EXPECT_EQ(num::formatAmount(stockOf("0001", "je"), "0.00"), "11739.00"); // 602 × 19.50
}

// A count or price with more digits than a stored number keeps is refused in words as it is entered, the cell keeps
// what it had and a keep stores nothing rounded; fifteen significant digits are kept to the last one.
TEST_F(StocktakeClerks, ACountBeyondFifteenDigitsIsRefusedNeverStoredRounded) {
    w->ToolButton2Click();
    w->grid()->setFocus();
    const struct {
        int column;
        const char* typed;
    } refused[] = {
        {pd::Quantity, "9223372036854775808"},
        {pd::Quantity, "99999999999999999999"},
        {pd::Quantity, "1234567890123456"},
        {pd::Price, "0.1234567890123456"},
    };
    for (const auto& k : refused) {
        SCOPED_TRACE(k.typed);
        w->grid()->setCurrent(0, k.column);
        key(Qt::Key_F2);
        const QString before = w->model()->cell(0, k.column);
        const qsizetype boxes = m_boxes.texts().size();
        paste(k.typed);
        key(Qt::Key_Return);
        EXPECT_EQ(m_boxes.texts().mid(boxes).value(0), "数量或单价超过15位有效数字，无法准确记录！");
        EXPECT_EQ(w->model()->cell(0, k.column), before);
    }
    w->ToolButton9Click();
    EXPECT_EQ(m_boxes.texts().last(), "盘点临时存盘成功！");
    EXPECT_EQ(stockOf("0001", "sjsl"), 600);
    EXPECT_EQ(stockOf("0001", "sjdj"), 19.5);

    countRow(0, "123456789012345");
    w->ToolButton9Click();
    EXPECT_EQ(m_boxes.texts().last(), "盘点临时存盘成功！");
    EXPECT_EQ(num::plainNumber(stockRow("0001").value("sjsl")), "123456789012345");
}

// 0001 (600 包 at 19.50) counted as 605 and kept; its unit then changed to 箱 (1 箱 = 5 包): the kept count moves
// to the new unit with the stock, the count on screen (in 包) is refused, and 刷新 shows it in 箱, which posts.
TEST_F(StocktakeClerks, AUnitChangedDuringTheCountMovesTheKeptCountWithTheStock) {
    w->ToolButton2Click();
    ASSERT_EQ(cell(0, pd::Unit), "包");
    countRow(0, "605");
    w->ToolButton9Click();
    ASSERT_FALSE(ConversionService(db()).changeUnit("0001", "总仓库", "1", "箱", "5", "包"));
    EXPECT_EQ(stockOf("0001", "sl"), 120);       // 600 / 5
    EXPECT_EQ(stockOf("0001", "sjsl"), 121);     // 605 / 5
    EXPECT_EQ(stockOf("0001", "sjdj"), 97.5);    // 19.50 × 5
    EXPECT_EQ(stockOf("0001", "sysl"), 1);       // 5 / 5
    EXPECT_EQ(stockOf("0001", "zmsl"), 120);     // the book it was counted against, 600 / 5
    EXPECT_EQ(stockOf("0001", "sjje"), 11797.5); // the amounts stay, as the stock's value does
    const int before = stocktakes();

    end(true);
    EXPECT_EQ(m_boxes.texts().last(),
              "仓库【总仓库】中货品【A4复印纸】的单位在上一时刻已被其它用户更换，无法结束盘点！");
    EXPECT_EQ(stocktakes(), before);
    EXPECT_EQ(stockOf("0001", "sl"), 120);
    countRow(0, "606");
    w->ToolButton9Click();
    EXPECT_EQ(m_boxes.texts().last(),
              "仓库【总仓库】中货品【A4复印纸】的单位在上一时刻已被其它用户更换，无法临时存盘！");
    EXPECT_EQ(stockOf("0001", "sjsl"), 121);

    refresh();
    EXPECT_EQ(cell(0, pd::Unit), "箱");
    EXPECT_EQ(cell(0, pd::BookQuantity), "120");
    EXPECT_EQ(cell(0, pd::BookAmount), "11700.00");
    EXPECT_EQ(cell(0, pd::Quantity), "121");
    EXPECT_EQ(cell(0, pd::Price), "97.5");
    EXPECT_EQ(cell(0, pd::DiffQuantity), "1");
    EXPECT_EQ(cell(0, pd::DiffAmount), "97.50");
    endAndPost();
    EXPECT_EQ(m_boxes.texts().last(), "此次盘点成功！");
    EXPECT_EQ(stockOf("0001", "sl"), 121);
    EXPECT_EQ(num::formatAmount(stockOf("0001", "je"), "0.00"), "11797.50"); // 121 × 97.50
    EXPECT_EQ(lineOf(number(), "0001", "dw").toString(), "箱");
    EXPECT_EQ(lineOf(number(), "0001", "sysl").toDouble(), 1);
    EXPECT_EQ(num::formatAmount(lineOf(number(), "0001", "syje").toDouble(), "0.00"), "97.50");
}

// The smaller texts: a count whose warehouse was renamed and whose goods was then deleted with its stock names the
// goods as what is missing; another clerk's count on a row without a warehouse name refuses the end by the goods,
// and never as a negative number of rows not posted.
TEST_F(StocktakeClerks, RefusalsNameWhatIsMissingAndNeverANegativeCount) {
    w->ToolButton2Click();
    countRow(0, "602");
    otherClerkChanges({"rename", "总仓库", "总库"});
    otherClerkChanges({"delete", "0001", "stock"});
    w->ToolButton9Click();
    EXPECT_EQ(m_boxes.texts().last(), "货品【A4复印纸】不存在，无法临时存盘！");
    end(true);
    EXPECT_EQ(m_boxes.texts().last(), "货品【A4复印纸】不存在，无法结束盘点！");

    w->ToolButton11Click();
    sql::insertRow(
        db(), "库存信息表",
        {{"ckmc", ""}, {"bm", "0002"}, {"jm", "A3复印纸"}, {"dw", "包"}, {"sl", 5}, {"pjdj", 38.6}, {"je", 193}});
    open();
    ASSERT_TRUE(enabled("ToolButton3"));
    w->ToolButton3Click();
    countRow(rowOf("总库", "0003"), "121");
    otherClerkKeeps("continue", "", "0002", "6");
    end(true);
    EXPECT_EQ(m_boxes.texts().last(), "货品【A3复印纸】在上一时刻已被其它用户盘点，无法结束盘点！");
    for (const QString& text : m_boxes.texts())
        EXPECT_FALSE(text.contains("-")) << text.toStdString();
}

} // namespace

// 0001 (book 600 at 19.50) counted 80 and entered, then its count emptied as a clerk empties it, by keys with no
// pause between them, or by a blank put into the cell without its editor: the row reads as not counted (amount and
// differences empty), a keep stores a stock row that agrees with itself, and the end goes through (no line for the
// row, its stock kept), the own keep never taken for another clerk's change.
TEST_F(StocktakeClerks, AnEmptiedCountIsNotCounted) {
    using testsupport::key;
    const struct {
        const char* road;
        std::function<void()> empty;
    } roads[] = {
        {"F2, Ctrl+A, Backspace, Enter",
         [&] {
             testsupport::sendKeys({key(Qt::Key_F2),
                                    {Qt::Key_A, QString(QChar(u'\x01')), Qt::ControlModifier},
                                    key(Qt::Key_Backspace),
                                    testsupport::enter()});
             testsupport::deliver();
         }},
        {"F2, Ctrl+A, Backspace, a click on another row",
         [&] {
             testsupport::sendKeys(
                 {key(Qt::Key_F2), {Qt::Key_A, QString(QChar(u'\x01')), Qt::ControlModifier}, key(Qt::Key_Backspace)});
             testsupport::sendCellClick(w->grid(), 2, pd::Name);
             testsupport::deliver();
         }},
        {"a blank put into the cell", [&] { countRow(0, " "); }},
    };
    for (const auto& r : roads) {
        SCOPED_TRACE(r.road);
        w->ToolButton11Click();
        sql::exec(db(), "UPDATE 库存信息表 SET sjsl=NULL, sjdj=NULL, sjje=NULL, sysl=NULL, syje=NULL, zmsl=NULL, "
                        "zmdj=NULL, zmje=NULL, pdhm=NULL");
        sql::exec(db(), "UPDATE 库存信息表 SET sl=600, pjdj=19.5, je=11700 WHERE ckmc='总仓库' AND bm='0001'");
        open();
        ASSERT_TRUE(testsupport::activate(w));
        w->ToolButton2Click();
        ASSERT_EQ(cell(0, pd::Code), "0001");
        w->grid()->setFocus();
        w->grid()->setCurrent(0, pd::Quantity);
        testsupport::sendKeys(testsupport::strokes("80") << testsupport::enter());
        testsupport::deliver();
        ASSERT_EQ(cell(0, pd::Amount), "1560.00");
        ASSERT_EQ(cell(0, pd::DiffQuantity), "-520");
        w->grid()->setCurrent(0, pd::Quantity);
        r.empty();
        for (int column : {pd::Quantity, pd::Amount, pd::DiffQuantity, pd::DiffAmount})
            EXPECT_EQ(w->model()->cell(0, column), "") << column;

        w->ToolButton9Click();
        EXPECT_EQ(m_boxes.texts().last(), "盘点临时存盘成功！");
        const QSqlRecord kept = stockRow("0001");
        for (const char* column : {"sjsl", "sjje", "sysl", "syje"})
            EXPECT_TRUE(kept.value(column).isNull()) << column << " " << kept.value(column).toString().toStdString();

        endAndPost();
        EXPECT_EQ(m_boxes.texts().last(), "此次盘点成功！");
        EXPECT_EQ(lineOf(number(), "0001", "sjsl"), QVariant()) << "no line for a row not counted";
        EXPECT_EQ(stockOf("0001", "sl"), 600);
        EXPECT_EQ(num::formatAmount(stockOf("0001", "je"), "0.00"), "11700.00");
    }
}

// 600.2 counted against a book of 600: the difference is 0.2 to the figures' own decimals, in the grid, in the
// stock row kept, in the ended stocktake's line and when that stocktake is loaded again, whichever way the end
// stores the line (from the grid, or from the stock row kept).
TEST_F(StocktakeClerks, DifferencesAreDecimal) {
    for (const bool keptFirst : {false, true}) {
        SCOPED_TRACE(keptFirst ? "kept, then ended" : "ended at once");
        w->ToolButton2Click();
        countRow(0, "600.2");
        EXPECT_EQ(cell(0, pd::DiffQuantity), "0.2");
        EXPECT_EQ(cell(0, pd::DiffAmount), "3.90");
        if (keptFirst) {
            w->ToolButton9Click();
            ASSERT_EQ(m_boxes.texts().last(), "盘点临时存盘成功！");
            EXPECT_EQ(num::plainNumber(stockRow("0001").value("sysl")), "0.2");
            refresh();
            EXPECT_EQ(cell(0, pd::DiffQuantity), "0.2");
        }
        endAndPost();
        ASSERT_EQ(m_boxes.texts().last(), "此次盘点成功！");
        const QString ended = number();
        EXPECT_EQ(lineOf(ended, "0001", "sysl").toDouble(), 0.2)
            << lineOf(ended, "0001", "sysl").toString().toStdString();
        const Stocktake::Loaded loaded = Stocktake::load(db(), ended);
        ASSERT_FALSE(loaded.rows.isEmpty());
        EXPECT_EQ(loaded.rows.first().text(pd::DiffQuantity), "0.2");
        // The next count starts from the posted 600.2.
        sql::exec(db(), "UPDATE 库存信息表 SET sl=600, pjdj=19.5, je=11700 WHERE ckmc='总仓库' AND bm='0001'");
    }
}

// Figures put into count cells without their editor, as another part of the program puts them: a blank one is an
// empty count, a figure past fifteen significant digits has its own refusal at the keep and at the end, and nothing
// is written.
TEST_F(StocktakeClerks, FiguresPutWithoutTheEditorAreRefusedByWhatTheyAre) {
    w->ToolButton2Click();
    w->grid()->setText(0, pd::Quantity, " ");
    w->ToolButton9Click();
    EXPECT_EQ(m_boxes.texts().last(), "盘点临时存盘成功！");
    EXPECT_TRUE(stockRow("0001").value("sjsl").isNull());

    w->grid()->setText(0, pd::Quantity, "12345678901234567890");
    w->ToolButton9Click();
    EXPECT_EQ(m_boxes.texts().last(), "数量或单价超过15位有效数字，无法准确记录！");
    EXPECT_TRUE(stockRow("0001").value("sjsl").isNull());
    endAndPost();
    EXPECT_EQ(m_boxes.texts().last(), "数量或单价超过15位有效数字，无法准确记录！");
    EXPECT_EQ(stocktakes(), 0);
    EXPECT_EQ(stockOf("0001", "sl"), 600);
}

// 0001 (book 600 at 19.50) counted 605 and left at once by every road out of its cell, the keys and the click coming
// with no pause: the counted amount and the differences are those of the figure typed, and 临时存盘 keeps them.
TEST_F(StocktakeClerks, EveryRoadOutOfACountCellWorksOutTheFigureTypedFirst) {
    const struct {
        const char* road;
        std::function<void()> leave;
    } roads[] = {
        {"Tab", [] { testsupport::sendKeys({testsupport::tab()}); }},
        {"Shift+Tab", [] { testsupport::sendKeys({testsupport::backtab()}); }},
        {"↓", [] { testsupport::sendKeys({testsupport::key(Qt::Key_Down)}); }},
        {"a click on another row", [&] { testsupport::sendCellClick(w->grid(), 2, pd::Name); }},
        {"a click on 临时存盘", [&] { testsupport::sendClick(w->findChild<QToolButton*>("ToolButton9")); }},
    };
    w->ToolButton2Click();
    ASSERT_TRUE(testsupport::activate(w));
    for (const auto& r : roads) {
        SCOPED_TRACE(r.road);
        countRow(0, "600");
        ASSERT_EQ(cell(0, pd::Amount), "11700.00");
        w->grid()->setFocus();
        w->grid()->setCurrent(0, pd::Quantity);
        m_boxes.clear();
        testsupport::sendKeys(testsupport::strokes("605"));
        r.leave();
        testsupport::deliver();
        EXPECT_EQ(w->model()->cell(0, pd::Quantity), "605");
        EXPECT_EQ(w->model()->cell(0, pd::Amount), "11797.50"); // 605 × 19.50
        EXPECT_EQ(w->model()->cell(0, pd::DiffQuantity), "5");
        EXPECT_EQ(w->model()->cell(0, pd::DiffAmount), "97.50");
    }
    EXPECT_EQ(m_boxes.texts(), QStringList{"盘点临时存盘成功！"});
    EXPECT_EQ(stockOf("0001", "sjsl"), 605);
    EXPECT_EQ(num::formatAmount(stockOf("0001", "sjje"), "0.00"), "11797.50");
    EXPECT_EQ(stockOf("0001", "sysl"), 5);
}
