#include "common/dberror.h"
#include "documents/entrygrid.h"
#include "tests/support/gridkeys.h"
#include "tests/support/quickclerk.h"
#include "tests/support/testsupport.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <functional>

using namespace documents;

namespace {

// The window's side, as a test sets it.
struct Hooks : EntryGridHooks {
    QString format = "0.00";
    QString moved; // empty: the amount format
    std::optional<TypedCheck> check;
    QString checkFailure; // the check fails with this text (the database gone while the clerk types)
    QString amountFormat() const override { return format; }
    QString movedPriceFormat() const override { return moved.isEmpty() ? format : moved; }
    std::optional<TypedCheck> typedCheck(int, double) const override {
        if (!checkFailure.isEmpty())
            throw sql::Error(checkFailure, sql::Error::Cause::ConnectionLost);
        return check;
    }
    std::optional<QString> pickPrice(const QSqlRecord&) const override { return std::nullopt; }
};

// A line grid alone on a panel of its own, shown and active so that keys go where a user's go.
struct GridPanel {
    explicit GridPanel(const GridRules& rules, const Hooks& h = {}) : hooks(h) {
        lines = new EntryGrid(rules, hooks, &panel);
        auto* layout = new QVBoxLayout(&panel);
        layout->addWidget(lines->grid());
        layout->addLayout(lines->totalsRow());
        panel.resize(1000, 400);
        panel.show();
        panel.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&panel));
        grid()->setFocus();
    }
    LineGrid* grid() const { return lines->grid(); }
    void key(Qt::Key k) { testsupport::pressKey(grid(), k); }
    void type(const QString& text) { testsupport::typeText(grid(), text); }
    QString cell(int line, int column) const { return grid()->text(line, column); }
    QStringList totals() const {
        return {panel.findChild<QLabel*>("Label7")->text(), panel.findChild<QLabel*>("Label8")->text()};
    }
    void fill(int line, const QStringList& cells) {
        for (int c = 0; c < cells.size(); ++c)
            grid()->setText(line, c, cells.at(c));
    }

    Hooks hooks;
    QWidget panel;
    EntryGrid* lines = nullptr;
};

QStringList line(const QString& code, const QString& quantity, const QString& price, const QString& amount) {
    return {"品" + code, code, "", "", "个", quantity, price, amount, "", "", ""};
}

GridRules goodsIn() {
    return {};
}

GridRules openingBalances() {
    GridRules r;
    r.floatingControls = false;
    r.locationList = false;
    r.line.advanceBelow = cell::Stop;
    r.line.checkAfter.clear();
    r.line.reportInvalidNumber = true;
    r.line.keepTotalsOnRefusal = true;
    return r;
}

GridRules withoutLocations(int advanceBelow, QList<int> checkAfter, QList<int> checkLeaving) {
    GridRules r;
    r.locationList = false;
    r.line.advanceBelow = advanceBelow;
    r.line.checkAfter = std::move(checkAfter);
    r.line.checkLeaving = std::move(checkLeaving);
    return r;
}

TEST(EntryGrid, EnterWalksALineByItsRules) {
    const QStringList complete = line("G1", "3", "2", "6.00");
    const struct {
        const char* name;
        GridRules rules;
        QString moved; // the format after the cursor moved; empty: the amount format
        QStringList cells;
        int from;
        std::pair<int, int> to;
        QString price;
        QStringList messages;
        bool locationsShown = false;
    } cases[] = {
        {"quantity to price, the price in the amount format", goodsIn(), "", complete, 5, {1, 6}, "2.00", {}},
        {"a price that is no number keeps the cursor",
         goodsIn(),
         "",
         line("G1", "3", "1.2.3", ""),
         6,
         {1, 6},
         "1.2.3",
         {"数量或单价为非法数字！"}},
        {"the location list opens at the location", goodsIn(), "", complete, 8, {1, 8}, "2.00", {}, true},
        {"the remark checks the lines and goes on to the next line", goodsIn(), "", complete, 9, {2, 0}, "2.00", {}},
        {"the check puts the cursor on the first empty figure",
         goodsIn(),
         "",
         line("G1", "", "2", ""),
         9,
         {1, 5},
         "2.00",
         {"已填写栏数量、单价、金额不可以为空！"}},
        {"without the location list Enter passes location and remark",
         withoutLocations(cell::Remark, {cell::Remark}, {}),
         "",
         complete,
         8,
         {2, 0},
         "2.00",
         {}},
        {"leaving the remark checks and goes on",
         withoutLocations(cell::Remark, {}, {cell::Remark}),
         "",
         line("G1", "3", "", ""),
         9,
         {1, 6},
         "",
         {"已填写栏数量、单价、金额不可以为空！"}},
        {"opening balances: two decimals, then the set's format once moved",
         openingBalances(),
         "0.000",
         line("G1", "3", "1.2345", ""),
         6,
         {1, 7},
         "1.230",
         {}},
        {"opening balances walk the location and the remark", openingBalances(), "", complete, 8, {1, 9}, "2.00", {}},
    };
    for (const auto& c : cases) {
        testsupport::Boxes boxes;
        Hooks hooks;
        hooks.moved = c.moved;
        GridPanel p(c.rules, hooks);
        p.fill(1, c.cells);
        p.grid()->setCurrent(1, c.from);
        p.key(Qt::Key_Return);
        EXPECT_EQ(std::pair(p.grid()->currentLine(), p.grid()->currentColumn()), c.to) << c.name;
        EXPECT_EQ(p.cell(1, cell::Price), c.price) << c.name;
        EXPECT_EQ(boxes.texts(), c.messages) << c.name;
        auto* locations = p.panel.findChild<QComboBox*>("ComboBox4");
        EXPECT_EQ(locations && locations->isVisible(), c.locationsShown) << c.name;
        EXPECT_EQ(p.panel.findChild<QToolButton*>("SButton") != nullptr, c.rules.floatingControls) << c.name;
    }
}

TEST(EntryGrid, TypedNumbersGiveAmountsAndTotals) {
    const struct {
        const char* name;
        GridRules rules;
        QStringList messages;      // after a quantity that is no number
        QStringList refusedTotals; // the totals then
    } cases[] = {
        {"goods in: beeped, the totals follow the emptied line", goodsIn(), {}, {"4", "4.00"}},
        {"opening balances: said, the totals stay", openingBalances(), {"数量或单价为非法数字！"}, {"7", "10.00"}},
    };
    for (const auto& c : cases) {
        testsupport::Boxes boxes;
        GridPanel p(c.rules);
        p.fill(1, line("G1", "", "2", ""));
        p.fill(2, line("G2", "4", "1", "4.00"));
        p.grid()->setCurrent(1, cell::Quantity);
        p.type("3");
        EXPECT_EQ(p.cell(1, cell::Amount), "6.00") << c.name;
        EXPECT_EQ(p.totals(), QStringList({"7", "10.00"})) << c.name;
        p.type("-");
        EXPECT_EQ(boxes.beeps(), 1) << c.name;
        EXPECT_EQ(boxes.texts(), c.messages) << c.name;
        EXPECT_EQ(p.cell(1, cell::Quantity), "") << c.name;
        EXPECT_EQ(p.cell(1, cell::Amount), "") << c.name;
        EXPECT_EQ(p.totals(), c.refusedTotals) << c.name;
        // A cell of another line that is no number refuses the typed one all the same.
        p.grid()->setText(3, cell::Quantity, "x");
        p.type("5");
        EXPECT_EQ(boxes.beeps(), 2) << c.name;
        EXPECT_EQ(boxes.texts().size(), 2 * c.messages.size()) << c.name;
        EXPECT_EQ(p.cell(1, cell::Quantity), "") << c.name;
        EXPECT_EQ(p.totals(), c.refusedTotals) << c.name;
    }

    // A quantity above what there is: the window's warning, quantity and amount emptied, no totals.
    testsupport::Boxes boxes;
    Hooks hooks;
    hooks.check = TypedCheck{3, 2, "仓库【总仓库】中,货品【品G1】仅剩下   2个 ，数量不够！"};
    GridPanel p(goodsIn(), hooks);
    p.fill(1, line("G1", "", "2", ""));
    p.grid()->setCurrent(1, cell::Quantity);
    p.type("3");
    EXPECT_EQ(boxes.texts(), QStringList({hooks.check->refusal}));
    EXPECT_EQ(boxes.boxes().first().icon, dialogs::Icon::None);
    EXPECT_EQ(p.cell(1, cell::Quantity), "");
    EXPECT_EQ(p.totals(), QStringList({"", ""}));
}

// The totals under the lines are the exact sums of the figures shown, rounded once: nine amounts of
// 99999999999999.90 total 899999999999999.10, not the binary sum's 899999999999999.00.
TEST(EntryGrid, TotalsAreTheExactSumsOfTheLines) {
    GridPanel p(goodsIn());
    for (int l = 1; l <= 8; ++l)
        p.fill(l, line(QString("G%1").arg(l), "1", "99999999999999.9", "99999999999999.90"));
    p.fill(9, line("G9", "", "99999999999999.9", ""));
    p.grid()->setCurrent(9, cell::Quantity);
    p.type("1");
    EXPECT_EQ(p.cell(9, cell::Amount), "99999999999999.90");
    EXPECT_EQ(p.totals(), QStringList({"9", "899999999999999.10"}));
}

// A figure put into a cell's editor without a key is worked out for its own line as a typed one, by every road: pasted
// from the editor's menu, committed by an input method. A quantity above what there is is refused so too.
TEST(EntryGrid, AFigurePutInWithoutAKeyIsWorkedOutAsATypedOne) {
    const struct {
        const char* road;
        std::function<void(QLineEdit*, const QString&)> put;
    } roads[] = {
        {"pasted",
         [](QLineEdit* e, const QString& figure) {
             QGuiApplication::clipboard()->setText(figure);
             e->paste(); // what the editor's menu 粘贴 does
         }},
        {"an input method",
         [](QLineEdit* e, const QString& figure) {
             QInputMethodEvent commit;
             commit.setCommitString(figure);
             QCoreApplication::sendEvent(e, &commit);
         }},
    };
    for (const auto& road : roads) {
        SCOPED_TRACE(road.road);
        testsupport::Boxes boxes;
        Hooks hooks;
        GridPanel p(goodsIn(), hooks);
        p.fill(1, line("G1", "", "2", ""));
        p.fill(2, line("G2", "", "1", ""));
        // The last key went to line 2; line 1 is reached by a click, with no key.
        p.grid()->setCurrent(2, cell::Quantity);
        p.type("4");
        p.grid()->setCurrent(1, cell::Quantity);
        p.grid()->edit(p.grid()->currentIndex());
        auto* editor = qobject_cast<QLineEdit*>(p.grid()->editor());
        ASSERT_TRUE(editor);
        road.put(editor, "3");
        testsupport::deliver();
        EXPECT_EQ(p.cell(1, cell::Quantity), "3");
        EXPECT_EQ(p.cell(1, cell::Amount), "6.00");
        EXPECT_EQ(p.cell(2, cell::Amount), "4.00");
        EXPECT_EQ(p.totals(), QStringList({"7", "10.00"}));

        // A quantity above what there is: refused as a typed one.
        p.hooks.check = TypedCheck{5, 2, "仓库【总仓库】中,货品【品G1】仅剩下   2个 ，数量不够！"};
        editor->clear();
        road.put(editor, "5");
        testsupport::deliver();
        EXPECT_EQ(boxes.texts(), QStringList({p.hooks.check->refusal}));
        EXPECT_EQ(p.cell(1, cell::Quantity), "");
    }
}

// A quantity refused by the window's check when a click comes right after the keys: the box stands between the keys
// and the click, and the click (on a button, on another cell) does not act after the box.
TEST(EntryGrid, AClickRightAfterARefusedFigureDoesNotAct) {
    testsupport::Boxes boxes;
    Hooks hooks;
    hooks.check = TypedCheck{3, 2, "仓库【总仓库】中,货品【品G1】仅剩下   2个 ，数量不够！"};
    GridPanel p(goodsIn(), hooks);
    auto* save = new QPushButton(QStringLiteral("保存"), &p.panel);
    p.panel.layout()->addWidget(save);
    int saved = 0;
    QObject::connect(save, &QPushButton::clicked, [&saved] { ++saved; });
    testsupport::deliver();
    p.fill(1, line("G1", "", "2", ""));
    p.fill(2, line("G2", "4", "1", "4.00"));
    for (QWidget* target : std::initializer_list<QWidget*>{save, p.grid()->viewport()}) {
        boxes.clear();
        p.grid()->setFocus();
        p.grid()->setCurrent(1, cell::Quantity);
        testsupport::sendKeys(testsupport::strokes("3"));
        if (target == save)
            testsupport::sendClick(save);
        else
            testsupport::sendCellClick(p.grid(), 1, cell::Name); // line 2 (rows count from 0)
        testsupport::deliver();
        EXPECT_EQ(boxes.texts(), QStringList({hooks.check->refusal}));
        EXPECT_EQ(p.cell(1, cell::Quantity), "");
        EXPECT_EQ(saved, 0) << "the button the click was on acted after the box";
        EXPECT_EQ(p.grid()->currentLine(), 1) << "the cell the click was on became current after the box";
    }
}

// A typed quantity whose check fails (the database gone while the clerk types) is said in the error box by the
// echo's own handler: nothing is thrown out through the echo box's setText (the grid's echo sets it from an event
// Qt dispatches), and the line keeps no quantity that was not checked.
TEST(EntryGrid, ACheckThatFailsWhileTypingIsSaidAndKeepsNoUncheckedQuantity) {
    testsupport::Boxes boxes;
    GridPanel p(goodsIn());
    p.fill(1, line("G1", "", "2", ""));
    p.fill(2, line("G2", "4", "1", "4.00"));
    p.grid()->setCurrent(1, cell::Quantity);
    p.type("3");
    ASSERT_EQ(p.totals(), QStringList({"7", "10.00"}));

    p.hooks.checkFailure = "与服务器的连接已断开";
    p.grid()->setText(1, cell::Quantity, "35");
    EXPECT_NO_THROW(p.lines->echo()->setText("35"));
    EXPECT_EQ(boxes.texts(), QStringList{p.hooks.checkFailure});
    EXPECT_EQ(p.cell(1, cell::Quantity), "");
    EXPECT_EQ(p.cell(1, cell::Amount), "");
    EXPECT_EQ(p.totals(), QStringList({"4", "4.00"}));
}

TEST(EntryGrid, LinesRefusedDeletedAndWrittenToADraft) {
    testsupport::Boxes boxes;
    GridPanel p(goodsIn());
    p.fill(1, line("G1", "2", "1", "2.00"));
    p.fill(2, line("g1", "3", "1", "3.00"));
    p.fill(3, line("G2", "5", "", ""));
    // The quantity wanted of a goods counts its other lines whatever the letter case of their codes.
    EXPECT_DOUBLE_EQ(p.lines->goodsQuantity(1, 4), 7);
    EXPECT_DOUBLE_EQ(p.lines->goodsQuantity(3, 1), 1);

    // The same code again: the message, the new line emptied, the totals without it.
    p.fill(4, line("G2", "1", "1", "1.00"));
    p.grid()->setCurrent(4, cell::Quantity);
    EXPECT_TRUE(p.lines->refuseDuplicate());
    EXPECT_EQ(boxes.texts(), QStringList({"你要录入的商品信息单据中已经存在！"}));
    EXPECT_EQ(p.cell(4, cell::Code), "");
    EXPECT_EQ(p.totals(), QStringList({"10", "5.00"}));
    p.grid()->setCurrent(2, cell::Name);
    EXPECT_FALSE(p.lines->refuseDuplicate()) << "codes are compared as typed here";

    Draft d;
    p.lines->writeTo(d, true);
    EXPECT_EQ(d.lines.size(), 2);
    EXPECT_EQ(d.namedLines.size(), 3);
    ASSERT_TRUE(d.shownQuantity);
    EXPECT_EQ(d.shownQuantity->value_or(0), 10);

    p.grid()->setCurrent(1, cell::Remark);
    p.lines->removeCurrentLine();
    EXPECT_EQ(p.cell(1, cell::Code), "g1");
    EXPECT_EQ(p.cell(2, cell::Code), "G2");
    EXPECT_EQ(p.cell(12, cell::Code), "");

    // Read-only: keys and the line menu change nothing.
    p.lines->setReadOnly(true);
    const GridLines before = p.grid()->lines();
    p.grid()->setCurrent(1, cell::Quantity);
    p.type("9");
    p.key(Qt::Key_Return);
    EXPECT_EQ(p.grid()->lines(), before);
    EXPECT_EQ(p.grid()->currentColumn(), cell::Quantity);
    EXPECT_FALSE(p.lines->deleteLineAction()->isEnabled());
    EXPECT_FALSE(p.lines->goodsButton()->isEnabled());
}

TEST(EntryGrid, SearchMethodButtonsPutTheCursorOnTheFirstLineWithoutAName) {
    for (const bool lastWhenFull : {false, true}) {
        GridPanel p(goodsIn());
        p.lines->setSearchMethod(SearchMethod::Pinyin);
        EXPECT_EQ(p.lines->searchMethod(), SearchMethod::Pinyin);
        p.fill(1, line("G1", "", "", ""));
        p.lines->focusFirstEmptyName(lastWhenFull);
        EXPECT_EQ(p.grid()->currentLine(), 2);
        for (int l = 2; l <= 12; ++l)
            p.fill(l, line(QString::number(l), "", "", ""));
        p.grid()->setCurrent(4, cell::Price);
        p.lines->focusFirstEmptyName(lastWhenFull);
        EXPECT_EQ(std::pair(p.grid()->currentLine(), p.grid()->currentColumn()),
                  lastWhenFull ? std::pair(12, int(cell::Name)) : std::pair(4, int(cell::Price)));
    }
}

} // namespace
