/*
 * Tests the goods-out and transfer entry windows, how the header boxes of every entry window take
 * keys, and the audit centre that posts, voids, changes and un-audits queued documents. Each
 * fixture opens its window by running a menu command and fetching it with forms::get. Tests fill
 * header controls by object name, enter grid lines with enterLine or typed keys, and answer
 * message boxes ahead of time with m_boxes.script. Each test checks the boxes' texts and then the
 * stock and document tables. The audit-centre fixture queues three goods-out documents through
 * DocumentSave before it opens the centre, so its list starts with those and the demo set's queued
 * goods-in document.
 */
#include "documents/auditcentre.h"
#include "documents/goodsoutwindow.h"
#include "documents/linegridwidgets.h"
#include "documents/losswindow.h"
#include "documents/transferwindow.h"
#include "masterdata/listwindow.h"
#include "tests/documents/stockwindowfixture.h"
#include "tests/support/quickclerk.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLineEdit>
#include <QSignalSpy>
#include <QToolButton>
#include <functional>

namespace {

using documents::cell::Amount;
using documents::cell::Price;
using documents::cell::Quantity;

// Opens the goods-out window (command N33) before each test; w is the window every test here
// drives.
class GoodsOutWindow : public StockWindowFixture {
protected:
    void SetUp() override {
        StockWindowFixture::SetUp();
        main()->runCommand("N33");
        w = forms::get<Tform_hpck>();
        // A fatal failure in SetUp keeps the test body from running with a null window.
        ASSERT_NE(w, nullptr);
    }
    // Grid text at a line and column; these tests put goods lines at 1 and up, and column 1 holds
    // the goods code.
    QString cell(int line, int column) const { return w->grid()->text(line, column); }
    // The warehouse defaults to 总仓库; PickWithoutStockAndSaveRefusals passes 电子仓库, a warehouse that
    // holds no 0001.
    void fillHeader(const QString& warehouse = "总仓库") {
        control<QComboBox>(w, "ComboBox1")->setEditText("青禾文具");
        control<QComboBox>(w, "ComboBox2")->setEditText("周文涛");
        control<QComboBox>(w, "ComboBox3")->setEditText(warehouse);
        control<QLineEdit>(w, "Edit5")->setText("三月发货");
    }
    Tform_hpck* w = nullptr;
};

// Typing 601 against 600 in stock warns and empties the quantity and amount but keeps the picked
// price; 600 then passes, and the direct save issues the stock at once.
TEST_F(GoodsOutWindow, ShortStockWarnsWhileTypingAndDirectSaveIssues) {
    EXPECT_EQ(w->windowTitle(), "VordaKorvex3000标准版【出库单录入】");
    EXPECT_EQ(control<QLineEdit>(w, "Edit3")->text(), "CKD-2026-03-10-00001");
    EXPECT_TRUE(LoginState::instance().customerTicked());
    EXPECT_EQ(control<QLabel>(w, "Label1")->text(), "收货单位：");
    // RadioButton2 picks the direct save: the lines are stored as 已审核 and nothing is queued in
    // 单据审核表, as the last two checks show.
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
    // 600 at 19.50 gives 11700, shown with two decimals.
    EXPECT_EQ(cell(1, Amount), "11700.00");
    // Label7 holds the total quantity: 600 + 10 = 610.
    EXPECT_EQ(control<QLabel>(w, "Label7")->text(), "610");
    w->ToolButton2Click();
    EXPECT_EQ(m_boxes.texts(), QStringList({"货品出库成功！"}));
    // After a save only the new-document button stays enabled and the header panel is locked, so
    // the stored document can't be edited in place.
    EXPECT_TRUE(toolEnabled(w, "ToolButton1"));
    EXPECT_FALSE(toolEnabled(w, "ToolButton2"));
    EXPECT_FALSE(toolEnabled(w, "ToolButton3"));
    EXPECT_FALSE(control(w, "Panel1")->isEnabled());
    // Issued at the rows' averages, not at the typed price.
    EXPECT_DOUBLE_EQ(stockOf("总仓库", "0001"), 0);
    // 300 in stock less the 10 issued.
    EXPECT_DOUBLE_EQ(stockOf("总仓库", "0004"), 290);
    EXPECT_DOUBLE_EQ(stockOf("总仓库", "0004", "je"), 681.5);
    EXPECT_EQ(count("SELECT count(*) FROM 出库信息详表 WHERE djbh='CKD-2026-03-10-00001' AND shbz='已审核'"), 2);
    EXPECT_EQ(count("SELECT count(*) FROM 单据审核表 WHERE djbh='CKD-2026-03-10-00001'"), 0);
}

// A quantity the typing-time stock check refuses empties its cells; the totals stay as they were.
using TypedShortage = StockWindowFixture;

TEST_F(TypedShortage, ARefusedQuantityLeavesTheTotals) {
    LoginState& state = LoginState::instance();
    // The first three set settings are passed back as read; only the fourth is changed to "false".
    state.setSetSettings(state.xsdcd(), state.sffs(), state.shf(), "false");
    // Each kind of entry window that checks stock while typing: its menu command, the name of its
    // warehouse box (ComboBox1 in the transfer window, ComboBox3 elsewhere) and a getter for the
    // window.
    const struct {
        const char* command;
        const char* warehouseBox;
        std::function<documents::EntryWindow*()> window;
    } kinds[] = {
        {"N33", "ComboBox3", [] { return forms::get<Tform_hpck>(); }},
        {"N35", "ComboBox1", [] { return forms::get<Tform_hptk>(); }},
        {"N29", "ComboBox3", [] { return forms::get<Tform_hpsh>(); }},
    };
    for (const auto& k : kinds) {
        SCOPED_TRACE(k.command);
        main()->runCommand(k.command);
        documents::EntryWindow* w = k.window();
        ASSERT_NE(w, nullptr);
        control<QComboBox>(w, k.warehouseBox)->setEditText("总仓库");
        control<QRadioButton>(w, "radiohprk3")->setChecked(true); // goods found by code
        enterLine(w, 1, "0001", "10");
        // 300 of 0004 are in stock: 300 passes, 3000 is refused.
        w->grid()->setCurrent(2, 0);
        type(w, "0004");
        key(w, Qt::Key_Return);
        type(w, "300");
        // The totals are read at 300 so that the refused 3000 can be compared with them.
        const QString quantity = control<QLabel>(w, "Label7")->text();
        const QString amount = control<QLabel>(w, "Label8")->text();
        EXPECT_EQ(quantity, "310");
        m_boxes.clear();
        // One more digit makes 3000, which is over the stock and is refused.
        type(w, "0");
        ASSERT_EQ(m_boxes.texts().size(), 1);
        EXPECT_TRUE(m_boxes.texts().at(0).endsWith("数量不够！"));
        EXPECT_EQ(w->grid()->text(2, Quantity), "");
        EXPECT_EQ(w->grid()->text(2, Amount), "");
        EXPECT_EQ(control<QLabel>(w, "Label7")->text(), quantity);
        EXPECT_EQ(control<QLabel>(w, "Label8")->text(), amount);
        // Closed so that the next kind's command opens a fresh window.
        w->close();
    }
}

// An item chosen from a header box's drop-down moves on as Enter there does, in every entry window, so that what
// is typed next goes to the next box and not into the chosen name.
using HeaderChoice = StockWindowFixture;

TEST_F(HeaderChoice, ABoxChosenFromItsDropDownMovesOnInEveryEntryWindow) {
    const struct {
        const char* command;
        const char* window;
        // Where each chosen box is expected to hand on the focus; the pairs differ by window
        // because the header boxes differ.
        QList<QPair<QString, QString>> moves; // chosen box -> the control that has the focus after the choice
    } windows[] = {
        {"N32", "Tform_hprk", {{"ComboBox1", "ComboBox2"}, {"ComboBox2", "ComboBox3"}, {"ComboBox3", "Edit5"}}},
        {"N33", "Tform_hpck", {{"ComboBox1", "ComboBox2"}, {"ComboBox3", "ComboBox5"}, {"ComboBox5", "Edit5"}}},
        {"N35", "Tform_hptk", {{"ComboBox1", "ComboBox2"}, {"ComboBox3", "Edit5"}}},
        {"N29", "Tform_hpsh", {{"ComboBox3", "ComboBox2"}, {"ComboBox2", "Edit5"}}},
        {"N39", "Tform_hpjc", {{"ComboBox1", "ComboBox2"}, {"ComboBox3", "Edit5"}}},
        {"N40", "Tform_hphr", {{"ComboBox1", "ComboBox2"}, {"ComboBox3", "Edit5"}}},
        {"N37", "Tform_hptk_rk", {{"ComboBox1", "ComboBox2"}, {"ComboBox3", "Edit5"}}},
        {"N38", "Tform_hptk_ck", {{"ComboBox1", "ComboBox2"}, {"ComboBox3", "Edit5"}}},
    };
    for (const auto& k : windows) {
        SCOPED_TRACE(k.window);
        main()->runCommand(k.command);
        QWidget* w = forms::window(k.window);
        ASSERT_TRUE(w && w->isVisible());
        for (const auto& [from, to] : k.moves) {
            SCOPED_TRACE(from.toStdString());
            auto* box = w->findChild<QComboBox*>(from);
            // The box must hold at least one item, since its last item is the one chosen.
            ASSERT_GT(box->count(), 0);
            box->setFocus();
            // Chosen as the user does: the drop-down opened, its last item current, Enter.
            box->showPopup();
            box->view()->setCurrentIndex(box->model()->index(box->count() - 1, 0));
            QTest::keyClick(box->view(), Qt::Key_Return);
            const QString chosen = box->itemText(box->count() - 1);
            EXPECT_EQ(box->currentText(), chosen);
            QWidget* focus = w->focusWidget();
            ASSERT_NE(focus, nullptr);
            // The focus may land on a combo box's inner line edit, so when its parent is a combo
            // box the parent's name is compared.
            const QString at = qobject_cast<QComboBox*>(focus->parentWidget()) ? focus->parentWidget()->objectName()
                                                                               : focus->objectName();
            EXPECT_EQ(at, to);
            QTest::keyClicks(focus, "mdps"); // the summary typed next
            EXPECT_EQ(box->currentText(), chosen) << "what is typed next stays out of the chosen name";
        }
        w->close();
    }
}

// The header as a clerk keys it in every entry window, the keys coming with no pause, each to the control that has
// the focus then: ↓ on the blank warehouse box gives its first item and stays there, ↓ again the next; Tab from the
// summary goes on to the lines, never into a box nobody types into.
TEST_F(HeaderChoice, TheHeadersArrowsStepAndTabFromTheSummaryReachesTheLines) {
    const struct {
        const char* command;
        const char* window;
    } windows[] = {
        {"N32", "Tform_hprk"}, {"N33", "Tform_hpck"}, {"N35", "Tform_hptk"},    {"N29", "Tform_hpsh"},
        {"N39", "Tform_hpjc"}, {"N40", "Tform_hphr"}, {"N37", "Tform_hptk_rk"}, {"N38", "Tform_hptk_ck"},
    };
    for (const auto& k : windows) {
        SCOPED_TRACE(k.window);
        main()->runCommand(k.command);
        QWidget* w = forms::window(k.window);
        ASSERT_TRUE(w && w->isVisible());
        // The window is activated so that the keys sent next reach its focused control.
        ASSERT_TRUE(testsupport::activate(w));
        auto* box = w->findChild<QComboBox*>("ComboBox3");
        ASSERT_GT(box->count(), 0);
        box->setFocus();
        // A blank box first: the first ↓ must give item 0, not step past it.
        ASSERT_EQ(box->currentText(), "");
        testsupport::sendKeys({testsupport::key(Qt::Key_Down)});
        testsupport::deliver();
        EXPECT_EQ(box->currentText(), box->itemText(0));
        EXPECT_EQ(testsupport::typingAt(w), box);
        // The second step is checked only when the box has a second item.
        if (box->count() > 1) {
            testsupport::sendKeys({testsupport::key(Qt::Key_Down)});
            testsupport::deliver();
            EXPECT_EQ(box->currentText(), box->itemText(1));
            EXPECT_EQ(testsupport::typingAt(w), box);
        }

        auto* summary = w->findChild<QLineEdit*>("Edit5");
        summary->setFocus();
        // Tab and "1" are sent together, with no pause, so the "1" goes wherever Tab left the
        // focus.
        testsupport::sendKeys(QList<testsupport::Stroke>{testsupport::tab()} + testsupport::strokes("1"));
        testsupport::deliver();
        QWidget* at = testsupport::typingAt(w);
        ASSERT_NE(at, nullptr);
        auto* grid = w->findChild<documents::LineGrid*>("StringGrid1");
        // The focus may be on the grid itself or on an editor inside it.
        EXPECT_TRUE(at == grid || grid->isAncestorOf(at)) << at->objectName().toStdString();
        // If Tab had stopped on the date edit, the "1" would have changed its text.
        EXPECT_EQ(w->findChild<QLineEdit*>("Edit2")->text(), "2026-03-10") << "the date took no key";
        w->close();
    }
}

TEST_F(GoodsOutWindow, PickWithoutStockAndSaveRefusals) {
    fillHeader("电子仓库");
    enterLine(w, 1, "0001", "1");
    // 电子仓库 has no 0001: the pick is refused and the code cell stays empty.
    EXPECT_EQ(m_boxes.texts().value(0), "仓库【电子仓库】中,没有货品【A4复印纸】的信息！");
    EXPECT_EQ(cell(1, 1), "");
    m_boxes.clear();
    // A typed name that names no goods stops the save with the stock text, before anything is written.
    enterLine(w, 1, "0015", "2");
    // Column 0 takes a goods name typed by hand that matches no goods.
    w->grid()->setText(2, 0, "手写货品");
    w->ToolButton2Click();
    EXPECT_EQ(m_boxes.texts(), QStringList({"仓库【电子仓库】中,没有货品【手写货品】的信息,请修改后再出货！"}));
    // The refusal comes with a box but no beep; a failed write beeps once
    // (AFailedDirectSaveRollsBackAndSaysSo).
    EXPECT_EQ(m_boxes.beeps(), 0);
    EXPECT_TRUE(toolEnabled(w, "ToolButton2"));
    EXPECT_EQ(count("SELECT count(*) FROM 出库信息表"), 0);
    m_boxes.clear();
    w->grid()->setText(2, 0, QString());
    // With the bad line cleared, an empty customer is the next check the save refuses.
    control<QComboBox>(w, "ComboBox1")->setEditText(QString());
    w->ToolButton2Click();
    EXPECT_EQ(m_boxes.texts(), QStringList({"客户名称不可以为空！"}));
    m_boxes.clear();
    fillHeader("电子仓库");
    w->ToolButton2Click();
    // Without RadioButton2 the save only queues the document: one 未审核 row in 单据审核表 carrying the
    // summary.
    EXPECT_EQ(m_boxes.texts(), QStringList({"货品出库录入成功，但还没有审核，需审核以后才能出库！"}));
    EXPECT_EQ(count("SELECT count(*) FROM 单据审核表 WHERE djmc='出库单据' AND shbz='未审核' AND zy='三月发货'"), 1);
    EXPECT_DOUBLE_EQ(stockOf("电子仓库", "0015"), 48);
}

// A trigger makes the second line's stock update fail, so the whole save must roll back even
// though the first line's update ran.
TEST_F(GoodsOutWindow, AFailedDirectSaveRollsBackAndSaysSo) {
    // The second line's stock row refuses its update: the first line's issue must not stay.
    sql::exec(db(), "CREATE TRIGGER stop BEFORE UPDATE ON 库存信息表 WHEN NEW.bm='0004' "
                    "BEGIN SELECT RAISE(ABORT, 'stock refused'); END");
    control<QRadioButton>(w, "RadioButton2")->click();
    fillHeader();
    enterLine(w, 1, "0001", "5");
    enterLine(w, 2, "0004", "5");
    w->ToolButton2Click();
    // Exactly one box, titled 警告 with the error icon and one beep, whose text starts with the
    // issue error.
    ASSERT_EQ(m_boxes.boxes().size(), 1);
    const dialogs::Event box = m_boxes.boxes().first();
    EXPECT_TRUE(box.text.startsWith("货品出库时出错！")) << box.text.toStdString();
    EXPECT_EQ(box.title, "警告");
    EXPECT_EQ(box.icon, dialogs::Icon::Error);
    EXPECT_EQ(m_boxes.beeps(), 1);
    // 0001 keeps its 600: the first line's issue is undone with the rest.
    EXPECT_DOUBLE_EQ(stockOf("总仓库", "0001"), 600);
    EXPECT_EQ(count("SELECT count(*) FROM 出库信息表"), 0);
    EXPECT_EQ(count("SELECT count(*) FROM 出库信息详表"), 0);
    // The tools end as after a successful save, with save disabled and the header locked.
    EXPECT_TRUE(toolEnabled(w, "ToolButton1"));
    EXPECT_FALSE(toolEnabled(w, "ToolButton2"));
    EXPECT_FALSE(control(w, "Panel1")->isEnabled());
}

TEST_F(GoodsOutWindow, QueryModesOpenStoredDocuments) {
    fillHeader();
    enterLine(w, 1, "0001", "5");
    const QString number = control<QLineEdit>(w, "Edit3")->text();
    w->ToolButton2Click();
    w->close();
    QWidget* query = forms::window("Tform_ckcx");
    ASSERT_NE(query, nullptr);
    // Viewing: read-only, only 打印 and 退出; closing gives the query back and restores the controls.
    w->openStored(query, "出库单查询详细", number, "未审核");
    EXPECT_FALSE(query->isEnabled());
    EXPECT_FALSE(toolVisible(w, "ToolButton2"));
    EXPECT_EQ(control<QLabel>(w, "Label10")->text(), "审核状态：未审核");
    EXPECT_EQ(w->grid()->text(1, 1), "0001");
    // ToolButton11 leaves the stored document; the query window must be enabled again.
    w->ToolButton11Click();
    EXPECT_TRUE(query->isEnabled());
    EXPECT_TRUE(toolVisible(w, "ToolButton2"));
    // Changing from the query: a failed save names the query's mode, then its cause.
    w->openStored(query, "出库单查询修改", number);
    // From here every insert of a goods-out line fails, so saving the change fails after the query
    // has opened it.
    sql::exec(db(), "CREATE TRIGGER stop BEFORE INSERT ON 出库信息详表 BEGIN SELECT RAISE(ABORT, 'refused'); END");
    m_boxes.clear();
    w->ToolButton2Click();
    // The message is the mode's error text with the database's message appended straight after it.
    EXPECT_EQ(m_boxes.texts(), QStringList({"货品修改保存出库时出错！refused"}));
    EXPECT_FALSE(toolEnabled(w, "ToolButton2"));
    // The single stored line is still there, so the failed change left the old lines in place.
    EXPECT_EQ(count("SELECT count(*) FROM 出库信息详表 WHERE djbh=?", {number}), 1) << "the lines stay as they were";
    w->ToolButton11Click();
    EXPECT_TRUE(query->isEnabled());
}

TEST_F(GoodsOutWindow, EnterInTheLocationColumnGoesToTheNextLine) {
    fillHeader();
    enterLine(w, 1, "0001", "5");
    // Return after the quantity moves to the location column.
    key(w, Qt::Key_Return);
    EXPECT_EQ(w->grid()->currentColumn(), documents::cell::Location);
    key(w, Qt::Key_Return); // no location list: over the remark column to the next line
    EXPECT_EQ(w->grid()->currentLine(), 2);
    EXPECT_EQ(w->grid()->currentColumn(), 0);
}

} // namespace

namespace {

// The audit centre opened by 单据审核 on the demo set (one queued goods-in document), with goods-out documents
// queued through the goods-out save.
class AuditCentreWindow : public StockWindowFixture {
protected:
    // Three goods-out documents are queued before the centre opens (N21), so its first list holds
    // the demo goods-in document and these three.
    void SetUp() override {
        StockWindowFixture::SetUp();
        out1 = queueGoodsOut("0001", 10);
        out2 = queueGoodsOut("0004", 500); // more than the 300 in stock
        out3 = queueGoodsOut("0005", 40);
        main()->runCommand("N21");
        a = forms::get<Tform_shzx>();
        ASSERT_NE(a, nullptr);
    }
    // Stores one goods-out document of one line at price 1 (so its amount equals its quantity) in
    // AfterAudit mode, so it waits in the queue. The serial counts up and is zero-padded to five
    // digits: the first call gives CKD-2026-03-10-00001.
    QString queueGoodsOut(const QString& code, double quantity) {
        documents::Draft d;
        d.number = QStringLiteral("CKD-2026-03-10-%1").arg(++m_serial, 5, 10, QChar('0'));
        d.serial = m_serial;
        d.partner = "青禾文具";
        d.warehouse = "总仓库";
        d.date = "2026-03-10";
        d.summary = "发货" + code;
        documents::DraftLine l;
        l.jm = "货" + code;
        l.bm = code;
        l.sl = quantity;
        l.price = 1;
        l.je = quantity;
        d.lines = {l};
        EXPECT_EQ(documents::DocumentSave::saveNew(db(), documents::kind(documents::Kind::GoodsOut), d,
                                                   {documents::SaveMode::AfterAudit, "0.00", false})
                      .status,
                  documents::SaveOutcome::Saved);
        return d.number;
    }
    QString statusText() const { return control<QLabel>(a, "StatusPanel1")->text(); }
    // The document numbers of the rows the centre shows, in their order.
    QStringList listed() const {
        QStringList out;
        for (const documents::QueueEntry& e : a->shownRows())
            out << e.djbh;
        return out;
    }
    // Selects by position in the shown list; a number that isn't shown gives index -1.
    void select(const QString& number) { a->setCurrentRow(int(listed().indexOf(number))); }
    // Clicks RadioButtonN; in these tests 2 lists goods-in, 3 goods-out and 5 transfers.
    void choose(int button) {
        control<QRadioButton>(a, qPrintable(QStringLiteral("RadioButton%1").arg(button)))->click();
    }

    Tform_shzx* a = nullptr;
    QString out1, out2, out3;
    int m_serial = 0;
    const QString goodsIn = "RKD-2026-01-05-00001";
};

TEST_F(AuditCentreWindow, OpensOnEveryKindAndFiltersByChoice) {
    EXPECT_TRUE(a->isVisible());
    EXPECT_EQ(a->windowTitle(), "VordaKorvex3000标准版【单据审核中心】");
    // The main window stays disabled while the centre is open, and is enabled again once it is
    // closed.
    EXPECT_FALSE(main()->isEnabled());
    // The status counts 4 queued documents of every kind, and 3 once only goods-out is chosen.
    EXPECT_EQ(statusText(), "  共有未审核单据  4  条");
    EXPECT_EQ(listed(), QStringList({goodsIn, out1, out2, out3}));
    choose(3);
    EXPECT_EQ(statusText(), "  共有未审核出库单据  3  条");
    EXPECT_EQ(listed(), QStringList({out1, out2, out3}));
    // 刷新 lists every kind and leaves the choice as it is.
    a->ToolButton8Click();
    EXPECT_EQ(listed().size(), 4);
    EXPECT_TRUE(control<QRadioButton>(a, "RadioButton3")->isChecked());
    // RadioButton4 is hidden, so not every kind has a choice shown.
    EXPECT_FALSE(control<QRadioButton>(a, "RadioButton4")->isVisibleTo(a));
    a->ToolButton11Click();
    EXPECT_TRUE(main()->isEnabled());
}

TEST_F(AuditCentreWindow, PostOneAndAStockRefusal) {
    select(out1);
    // Ok answers the confirmation that posting asks for.
    m_boxes.script(dialogs::Button::Ok);
    a->ToolButton2Click();
    EXPECT_EQ(m_boxes.texts(), QStringList({"过帐以后单据不可以修改,你确定此号码的单据过帐？", "此单据过帐成功！"}));
    EXPECT_EQ(m_boxes.boxes().first().title, "询问");
    EXPECT_EQ(m_boxes.beeps(), 1);
    // 600 less the 10 posted.
    EXPECT_DOUBLE_EQ(stockOf("总仓库", "0001"), 590);
    EXPECT_FALSE(listed().contains(out1)) << "全部单据 is checked: the list is run again";

    m_boxes.clear();
    select(out2);
    m_boxes.script(dialogs::Button::Ok);
    a->ToolButton2Click();
    // out2 asks for 500 of 0004 against 300 in stock: refused, so it stays in the list.
    EXPECT_EQ(m_boxes.texts().last(), "仓库【总仓库】中,货品【货0004】的数量仅为【300】,数量不够，请修改后再出货！");
    EXPECT_TRUE(listed().contains(out2));
    // Cancel asks and does nothing.
    m_boxes.clear();
    m_boxes.script(dialogs::Button::Cancel);
    a->ToolButton2Click();
    EXPECT_EQ(m_boxes.texts().size(), 1);
    // Posted by another user meanwhile: refused, posted once only.
    m_boxes.clear();
    select(out3);
    // Posting through AuditService stands in for another user posting out3 first.
    ASSERT_EQ(documents::AuditService(db()).post(out3, "出库单据", true).status, documents::PostResult::Posted);
    m_boxes.script(dialogs::Button::Ok);
    a->ToolButton2Click();
    EXPECT_EQ(m_boxes.texts().last(), "没有单据审核或单据已经被审核！");
    // The window's attempt posts nothing more: 0005 shows a single posting of 40.
    EXPECT_DOUBLE_EQ(stockOf("总仓库", "0005"), 1400);
}

TEST_F(AuditCentreWindow, PostedRowStaysShownUnderAnotherChoice) {
    choose(2); // 入库单据 listed; the row is posted through the list of that kind, then the choice moves
    select(goodsIn);
    control<QRadioButton>(a, "RadioButton3")->setChecked(true); // checked without running its list
    m_boxes.script(dialogs::Button::Ok);
    a->ToolButton2Click();
    EXPECT_EQ(m_boxes.texts().last(), "此单据过帐成功！");
    // The list isn't run again under the newly checked choice; the posted row stays shown, with
    // its state column reading 已审核.
    ASSERT_EQ(listed(), QStringList({goodsIn}));
    EXPECT_EQ(a->list()->model()->index(0, 2).data().toString(), "已审核");
}

TEST_F(AuditCentreWindow, BatchGoesOnAfterARefusal) {
    for (const QString& n : {out1, out2, out3}) {
        select(n);
        // N1Click marks the current row for the batch; column 3 then shows √.
        a->N1Click();
    }
    EXPECT_EQ(a->list()->model()->index(1, 3).data().toString(), "√");
    m_boxes.script(dialogs::Button::Ok);
    a->ToolButton3Click();
    const QStringList texts = m_boxes.texts();
    // Three boxes: the confirmation, out2's shortage, then the batch's success, so one refusal
    // doesn't stop the batch.
    ASSERT_EQ(texts.size(), 3);
    EXPECT_TRUE(texts.at(1).contains("数量不够"));
    EXPECT_EQ(texts.at(2), "单据批量过帐成功！");
    EXPECT_EQ(listed(), QStringList({goodsIn, out2}));
    // The refused row stays marked for the batch (plgz).
    EXPECT_EQ(count("SELECT count(*) FROM 单据审核表 WHERE djbh=? AND plgz='true'", {out2}), 1);
    // Nothing marked any more but the refused row; unmarked, the batch finds nothing and leaves the list empty.
    select(out2);
    // N2Click unmarks it, leaving no row marked for the batch.
    a->N2Click();
    m_boxes.clear();
    m_boxes.script(dialogs::Button::Ok);
    a->ToolButton3Click();
    EXPECT_EQ(m_boxes.texts().last(), "没有单据可以过帐！");
    EXPECT_TRUE(listed().isEmpty());
}

TEST_F(AuditCentreWindow, PostAllShownVoidAndEmptyList) {
    choose(3);
    m_boxes.script(dialogs::Button::Ok);
    // Posting all shown goods-out documents leaves out2 refused and listed, beside the goods-in
    // row.
    a->ToolButton5Click();
    EXPECT_EQ(m_boxes.texts().last(), "单据全部过帐成功！");
    EXPECT_EQ(listed(), QStringList({goodsIn, out2}));
    m_boxes.clear();
    select(goodsIn);
    m_boxes.script(dialogs::Button::Ok);
    // ToolButton7 voids the selected goods-in document and deletes its lines.
    a->ToolButton7Click();
    EXPECT_EQ(m_boxes.texts(), QStringList({"你确定要作废此张单据？", "入库单作废成功！"}));
    EXPECT_EQ(listed(), QStringList({out2}));
    EXPECT_EQ(count("SELECT count(*) FROM 入库信息详表 WHERE djbh=?", {goodsIn}), 0);
    // The list made empty: the buttons say so.
    choose(5);
    m_boxes.clear();
    // Plain calls: GCC's sanitizers misread a call through a pointer to member here.
    const std::function<void()> handlers[] = {[this] { a->ToolButton2Click(); }, [this] { a->ToolButton7Click(); },
                                              [this] { a->ToolButton5Click(); }};
    for (const std::function<void()>& handler : handlers) {
        m_boxes.script(dialogs::Button::Ok);
        handler();
    }
    a->N1Click();
    a->N2Click();
    a->ToolButton1Click();
    // One answer per call in call order: post and void each ask and then refuse, post-all asks and
    // finds nothing, N1 and N2 complain, and modify (ToolButton1) shows no box.
    EXPECT_EQ(m_boxes.texts(),
              QStringList({"过帐以后单据不可以修改,你确定此号码的单据过帐？", "没有单据审核或单据已经被审核！",
                           "你确定要作废此张单据？", "没有单据作废，此单据被审核或已被作废！",
                           "全部过帐将过帐当前显示的所有单据，过帐以后单据不可以修改,全部过帐过程中，可能因为"
                           "库存量不够而提示退出，如果是库存量不够，请刷新并补充库存量后再过帐！？",
                           "没有单据可以过帐！", "请选择要批量过帐的单据!", "请选择要取消批量过帐的单据!"}));
}

TEST_F(AuditCentreWindow, ModifyOpensTheGoodsOutWindowAndLeavingRefreshes) {
    choose(3);
    select(out1);
    // Modify opens the goods-out window titled 出库单修改 on the selected document and disables the
    // centre.
    a->ToolButton1Click();
    auto* w = forms::get<Tform_hpck>();
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->windowTitle(), "出库单修改");
    EXPECT_FALSE(a->isEnabled());
    EXPECT_TRUE(LoginState::instance().customerTicked());
    EXPECT_FALSE(toolVisible(w, "ToolButton1"));
    EXPECT_TRUE(toolEnabled(w, "ToolButton2"));
    EXPECT_EQ(w->grid()->text(1, 1), "0001");
    EXPECT_EQ(control<QComboBox>(w, "ComboBox1")->currentText(), "青禾文具");
    w->grid()->setText(1, Quantity, "12");
    w->ToolButton2Click();
    // A change made from the centre is saved back to the queue, still unaudited.
    EXPECT_EQ(m_boxes.texts(), QStringList({"货品出库修改成功，但还没有审核，需审核以后才能出库！"}));
    EXPECT_DOUBLE_EQ(sql::scalar(db(), "SELECT sl FROM 出库信息详表 WHERE djbh=?", {out1}).toDouble(), 12);
    // Leaving the window must refresh the centre exactly once, naming the kind 出库单据.
    QSignalSpy refreshed(a, &Tform_shzx::listRefreshed);
    w->ToolButton11Click();
    EXPECT_TRUE(a->isEnabled());
    ASSERT_EQ(refreshed.size(), 1);
    EXPECT_EQ(refreshed.at(0).at(0).toString(), "出库单据");
}

TEST_F(AuditCentreWindow, UnauditPage) {
    select(out1);
    m_boxes.script(dialogs::Button::Ok);
    // out1 is posted first so that it can be un-audited: its stock drops to 590.
    a->ToolButton2Click();
    m_boxes.clear();
    auto* type = control<QComboBox>(a, "ComboBox1");
    auto* number = control<QLineEdit>(a, "Edit1");
    EXPECT_EQ(type->count(), 4);
    // Typed as 出库单据, the un-audit is refused with the selection error; typed as 出库单, out2 reaches
    // the check that it is still unaudited.
    type->setEditText("出库单据");
    number->setText(out1);
    a->BitBtn4Click();
    number->setText(out2);
    type->setEditText("出库单");
    a->BitBtn4Click();
    number->setText(out1);
    // No at the confirmation: nothing is undone and 0001 stays at 590.
    m_boxes.script(dialogs::Button::No);
    a->BitBtn4Click();
    EXPECT_DOUBLE_EQ(stockOf("总仓库", "0001"), 590);
    m_boxes.script(dialogs::Button::Yes);
    a->BitBtn4Click();
    EXPECT_EQ(
        m_boxes.texts(),
        QStringList({"对不起，反审核除单据出错，请重新选择后再反审核！", "你录入单据还没有审核，无法反审核！",
                     "单据反审核后，可能会对库存及库存单价产生影响，你确定要反审核单据编号为【" + out1 + "】的单据吗？",
                     "单据反审核后，可能会对库存及库存单价产生影响，你确定要反审核单据编号为【" + out1 + "】的单据吗？",
                     "此张单据反审核成功！"}));
    EXPECT_EQ(m_boxes.boxes().at(2).buttons, dialogs::Buttons::YesNo);
    // Yes undoes the posting, so 0001 is back to 600 and out1 is queued again as 未审核.
    EXPECT_DOUBLE_EQ(stockOf("总仓库", "0001"), 600);
    EXPECT_EQ(count("SELECT count(*) FROM 单据审核表 WHERE djbh=? AND shbz='未审核'", {out1}), 1);
}

} // namespace

namespace {

// Opens the transfer window (command N35); ComboBox1 is the issuing warehouse and ComboBox3 the
// receiving one.
class TransferWindow : public StockWindowFixture {
protected:
    void SetUp() override {
        StockWindowFixture::SetUp();
        main()->runCommand("N35");
        w = forms::get<Tform_hptk>();
        ASSERT_NE(w, nullptr);
    }
    void fillHeader(const QString& from, const QString& to) {
        control<QComboBox>(w, "ComboBox1")->setEditText(from);
        control<QComboBox>(w, "ComboBox2")->setEditText("周文涛");
        control<QComboBox>(w, "ComboBox3")->setEditText(to);
        control<QLineEdit>(w, "Edit5")->setText("调往电子仓库");
    }
    Tform_hptk* w = nullptr;
};

TEST_F(TransferWindow, SameWarehouseIsRefusedAndDirectSaveMovesStock) {
    EXPECT_EQ(w->windowTitle(), "VordaKorvex3000标准版【调库单录入】");
    EXPECT_EQ(control<QLineEdit>(w, "Edit3")->text(), "TKD-2026-03-10-00001");
    EXPECT_EQ(control<QLabel>(w, "Label1")->text(), "出货仓库：");
    // The issuing box lists the demo set's three warehouses, and the customer box ComboBox5 is
    // hidden.
    EXPECT_EQ(control<QComboBox>(w, "ComboBox1")->count(), 3) << "the issuing box lists warehouses";
    EXPECT_FALSE(control(w, "ComboBox5")->isVisibleTo(w));
    control<QRadioButton>(w, "RadioButton2")->click();
    fillHeader("总仓库", "电子仓库");
    // The price comes from the issuing warehouse's average cost; the warning names it.
    enterLine(w, 1, "0001", "700");
    EXPECT_EQ(m_boxes.texts(), QStringList({"注意：仓库【总仓库】中,货品【A4复印纸】仅剩下   600包 ，数量不够！"}));
    m_boxes.clear();
    enterLine(w, 1, "0001", "100");
    EXPECT_EQ(w->grid()->text(1, Price), "19.50");
    // The same warehouse on both sides is refused at save; the focus goes back to the issuing box
    // (or its inner edit) and nothing is written.
    control<QComboBox>(w, "ComboBox3")->setEditText("总仓库");
    w->ToolButton2Click();
    EXPECT_EQ(m_boxes.texts(), QStringList({"出货仓库和收货仓库不可以相同！"}));
    EXPECT_TRUE(w->focusWidget() == control<QComboBox>(w, "ComboBox1") ||
                w->focusWidget()->parent() == control<QComboBox>(w, "ComboBox1"));
    EXPECT_EQ(count("SELECT count(*) FROM 调库信息表"), 0);
    m_boxes.clear();
    control<QComboBox>(w, "ComboBox3")->setEditText("电子仓库");
    w->ToolButton2Click();
    EXPECT_EQ(m_boxes.texts(), QStringList({"货品调库成功！"}));
    // 100 moved out of 600; on the receiving side 100 at the issuing price 19.50 is valued at
    // 1950.
    EXPECT_DOUBLE_EQ(stockOf("总仓库", "0001"), 500);
    EXPECT_DOUBLE_EQ(stockOf("电子仓库", "0001"), 100);
    EXPECT_DOUBLE_EQ(stockOf("电子仓库", "0001", "je"), 1950);
    const QSqlRecord h = sql::rows(db(), "SELECT * FROM 调库信息表").value(0);
    EXPECT_EQ(h.value("chck").toString(), "总仓库");
    EXPECT_EQ(h.value("shck").toString(), "电子仓库");
    EXPECT_EQ(h.value("djlx").toString(), "货品调库");
    EXPECT_EQ(h.value("shbz").toString(), "已审核");
}

TEST_F(TransferWindow, QueuedTransferIsPostedAndChangedThroughTheAuditCentre) {
    // No RadioButton2 here, so the save only queues the transfer for the audit centre.
    fillHeader("五金仓库", "电子仓库");
    enterLine(w, 1, "0009", "3");
    w->ToolButton2Click();
    EXPECT_EQ(m_boxes.texts(), QStringList({"货品调库单录入成功，但还没有审核！"}));
    w->ToolButton11Click();
    EXPECT_TRUE(main()->isEnabled());
    main()->runCommand("N21");
    auto* a = forms::get<Tform_shzx>();
    // RadioButton5 lists the queued transfers: just this one.
    control<QRadioButton>(a, "RadioButton5")->click();
    ASSERT_EQ(a->shownRows().size(), 1);
    a->setCurrentRow(0);
    a->ToolButton1Click();
    EXPECT_EQ(w->windowTitle(), "调库单修改");
    EXPECT_EQ(control<QComboBox>(w, "ComboBox1")->currentText(), "五金仓库");
    EXPECT_EQ(control<QComboBox>(w, "ComboBox3")->currentText(), "电子仓库");
    w->grid()->setText(1, Quantity, "4");
    m_boxes.clear();
    w->ToolButton2Click();
    EXPECT_EQ(m_boxes.texts(), QStringList({"货品调库单修改成功，但还没有审核！"}));
    w->ToolButton11Click();
    EXPECT_TRUE(a->isEnabled());
    m_boxes.clear();
    m_boxes.script(dialogs::Button::Ok);
    a->ToolButton2Click();
    EXPECT_EQ(m_boxes.texts().last(), "此单据过帐成功！");
    // The changed quantity 4 is what posting moves between the warehouses.
    EXPECT_DOUBLE_EQ(stockOf("五金仓库", "0009"), 14);
    EXPECT_DOUBLE_EQ(stockOf("电子仓库", "0009"), 4);
    EXPECT_DOUBLE_EQ(stockOf("电子仓库", "0009", "pjdj"), 24.8);
}

// Each warehouse button opens the warehouse list titled 调库单-选择仓库, disabling the window until a
// pick; the pick fills its own box and leaves the other box empty.
TEST_F(TransferWindow, EachWarehouseButtonPicksItsOwnBox) {
    for (const auto& [button, box, other] :
         {std::tuple{"SpeedButton1", "ComboBox1", "ComboBox3"}, std::tuple{"SpeedButton3", "ComboBox3", "ComboBox1"}}) {
        control<QComboBox>(w, "ComboBox1")->setEditText(QString());
        control<QComboBox>(w, "ComboBox3")->setEditText(QString());
        control<QToolButton>(w, button)->click();
        auto* list = qobject_cast<MasterListWindow*>(forms::window("TForm_ckzl"));
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->windowTitle(), "调库单-选择仓库");
        EXPECT_FALSE(w->isEnabled());
        list->pickCurrent();
        EXPECT_TRUE(w->isEnabled());
        EXPECT_FALSE(control<QComboBox>(w, box)->currentText().isEmpty()) << button;
        EXPECT_TRUE(control<QComboBox>(w, other)->currentText().isEmpty()) << button;
        list->close();
    }
}

} // namespace
