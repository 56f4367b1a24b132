/*
 * Tests EntryHeader, the header of a document entry window. Each test builds the header on a bare
 * panel from a HeaderShape and checks four things: which named controls show and in which grid
 * cells they sit, how Enter moves the focus between boxes, how a loaded document comes back out
 * through writeTo and requiredBoxes, and what clear and setEditable do. HeaderPanel owns the panel
 * and the header together. shapeOf fills the two label texts every case shares, so a test only
 * varies the first box, the type box and the rules.
 */
#include "documents/entryheader.h"
#include "tests/support/testsupport.h"

#include "common/dates.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

using namespace documents;

namespace {

// A header alone on a panel of its own.
struct HeaderPanel {
    // The header is given the panel as its parent, so the panel's destruction takes it too. Its
    // grid is nested in a vertical layout on the panel, which makes the header's controls
    // descendants of the panel where findChild can reach them.
    explicit HeaderPanel(const HeaderShape& shape) : header(new EntryHeader(shape, &panel)) {
        (new QVBoxLayout(&panel))->addLayout(header->layout());
    }
    // Finds a control by object name among the panel's descendants. It returns null when no child
    // of that name has type T.
    template <class T = QWidget> T* control(const char* name) const { return panel.findChild<T*>(name); }
    // Row and column of a control in the header's grid.
    std::pair<int, int> cellOf(const char* name) const {
        // Row and column start at -1 and only those two are returned. The spans are read because
        // getItemPosition demands all four outputs.
        int row = -1, column = -1, rowSpan = 0, columnSpan = 0;
        header->layout()->getItemPosition(header->layout()->indexOf(control(name)), &row, &column, &rowSpan,
                                          &columnSpan);
        return {row, column};
    }
    QWidget panel;
    EntryHeader* header;
};

// Each test varies only the first box and whether the type box exists. Every other field keeps
// HeaderShape's defaults unless a test sets it afterwards.
HeaderShape shapeOf(FirstBox first, bool typeBox) {
    HeaderShape shape;
    shape.partnerLabel = "发货单位：";
    shape.warehouseLabel = "收货仓库：";
    shape.first = first;
    shape.typeBox = typeBox;
    return shape;
}

TEST(EntryHeader, TheBoxesAKindHasAndWhereTheyStand) {
    const struct {
        const char* name;
        FirstBox first;
        bool typeBox;
        bool firstShown;
        std::pair<int, int> warehouse;
    } cases[] = {
        {"goods in", FirstBox::Partner, true, true, {1, 1}},
        {"transfer", FirstBox::IssuingWarehouse, false, true, {1, 1}},
        {"loss: the warehouse moves to the top", FirstBox::None, false, false, {0, 1}},
    };
    // For each kind, the first box's label, combo and button share one visibility, and so do the
    // type box's. With no first box the warehouse combo and its button move up to row 0, the
    // button staying in column 2. Edit3 sits at row 3, column 6 in every kind. pickButton(3) must
    // hand back the very button findChild sees as SpeedButton3.
    for (const auto& c : cases) {
        const HeaderPanel p(shapeOf(c.first, c.typeBox));
        for (const char* name : {"Label1", "ComboBox1", "SpeedButton1"})
            EXPECT_EQ(p.control(name)->isHidden(), !c.firstShown) << c.name << " " << name;
        for (const char* name : {"Label4", "ComboBox5", "SpeedButton4"})
            EXPECT_EQ(p.control(name)->isHidden(), !c.typeBox) << c.name << " " << name;
        EXPECT_EQ(p.cellOf("ComboBox3"), c.warehouse) << c.name;
        EXPECT_EQ(p.cellOf("Label3").first, c.warehouse.first) << c.name;
        EXPECT_EQ(p.cellOf("SpeedButton3"), std::pair(c.warehouse.first, 2)) << c.name;
        EXPECT_EQ(p.cellOf("Edit3"), std::pair(3, 6)) << c.name;
        EXPECT_EQ(p.header->pickButton(3), p.control("SpeedButton3")) << c.name;
    }
}

// With the partner first and enterToType set, Enter walks ComboBox1, ComboBox2, ComboBox3,
// ComboBox5, then Edit5. warehouseEntered fires once, on leaving the warehouse box. gridEntered
// fires once, on leaving Edit5.
TEST(EntryHeader, EnterWalksTheBoxesByTheKindsRules) {
    HeaderShape shape = shapeOf(FirstBox::Partner, true);
    shape.enterToType = true;
    HeaderPanel p(shape);
    // Focus changes and key clicks only land in a shown, active window. The assertion stops the
    // test if the panel never becomes active.
    p.panel.show();
    p.panel.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&p.panel));
    QSignalSpy toGrid(p.header, &EntryHeader::gridEntered);
    QSignalSpy fromWarehouse(p.header, &EntryHeader::warehouseEntered);
    // An editable combo keeps the focus in its inner line edit, so the parent combo's name is
    // reported in that case.
    const auto focused = [] {
        QWidget* w = QApplication::focusWidget();
        return qobject_cast<QComboBox*>(w->parentWidget()) ? w->parentWidget()->objectName() : w->objectName();
    };
    // A combo gets the key through its line edit. Any other control gets it directly.
    const auto enterIn = [&](const char* name) {
        auto* box = p.control<QComboBox>(name);
        QWidget* target = box ? box->lineEdit() : p.control(name);
        target->setFocus();
        QTest::keyClick(target, Qt::Key_Return);
    };
    enterIn("ComboBox1");
    EXPECT_EQ(focused(), "ComboBox2");
    enterIn("ComboBox2");
    EXPECT_EQ(focused(), "ComboBox3");
    EXPECT_EQ(fromWarehouse.size(), 0);
    // Where the walk says the summary, a kind without a location list goes to its type box first.
    enterIn("ComboBox3");
    EXPECT_EQ(focused(), "ComboBox5");
    EXPECT_EQ(fromWarehouse.size(), 1);
    enterIn("ComboBox5");
    EXPECT_EQ(focused(), "Edit5");
    EXPECT_EQ(toGrid.size(), 0);
    enterIn("Edit5");
    EXPECT_EQ(toGrid.size(), 1);
    // Other keys are the box's own.
    QTest::keyClicks(p.control<QComboBox>("ComboBox2")->lineEdit(), "zw");
    EXPECT_EQ(p.header->handler()->currentText(), "zw");

    // A kind whose walk leaves a box out: Enter there does nothing.
    shape.rules.enter = {{"ComboBox2", "ComboBox3"}};
    HeaderPanel lending(shape);
    lending.panel.show();
    lending.panel.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&lending.panel));
    lending.header->partner()->setFocus();
    QTest::keyClick(lending.header->partner()->lineEdit(), Qt::Key_Return);
    EXPECT_TRUE(lending.header->partner()->hasFocus());
}

TEST(EntryHeader, DraftsStoredDocumentsAndRequiredBoxesFollowTheFirstBox) {
    LoadedDocument doc;
    doc.date = "2026-01-05";
    doc.partner = "青禾文具";
    doc.warehouse = "总仓库";
    doc.target = "五金仓库";
    doc.handler = "周文涛";
    doc.summary = "一月";
    doc.type = "采购入库";
    const struct {
        const char* name;
        FirstBox first;
        QString firstBox, warehouseBox;     // after loading
        QString partner, warehouse, target; // of the draft
        QStringList required;
    } cases[] = {
        {"partner", FirstBox::Partner, "青禾文具", "总仓库", "青禾文具", "总仓库", "", {"ComboBox1", "ComboBox3"}},
        {"transfer", FirstBox::IssuingWarehouse, "总仓库", "五金仓库", "", "总仓库", "五金仓库", {"ComboBox3"}},
        {"none", FirstBox::None, "", "总仓库", "", "总仓库", "", {"ComboBox3"}},
    };
    // Partner kind: the first box shows doc.partner and the draft keeps partner and warehouse.
    // IssuingWarehouse: the first box shows doc.warehouse, the warehouse box shows doc.target, and
    // the draft carries them as warehouse and target with no partner. None: only the warehouse
    // survives. The other six fields pass through in every kind.
    for (const auto& c : cases) {
        const HeaderPanel p(shapeOf(c.first, false));
        p.header->load(doc);
        // Number and serial are set after load. writeTo must report them as given, the serial 7 as
        // the text "7".
        p.header->setNumber("TKD-1", 7);
        EXPECT_EQ(p.header->partner()->currentText(), c.firstBox) << c.name;
        EXPECT_EQ(p.header->warehouse()->currentText(), c.warehouseBox) << c.name;
        Draft d;
        p.header->writeTo(d);
        EXPECT_EQ(d.partner, c.partner) << c.name;
        EXPECT_EQ(d.warehouse, c.warehouse) << c.name;
        EXPECT_EQ(d.target, c.target) << c.name;
        EXPECT_EQ(QStringList({d.number, QString::number(d.serial), d.date, d.handler, d.summary, d.type}),
                  QStringList({"TKD-1", "7", "2026-01-05", "周文涛", "一月", "采购入库"}))
            << c.name;
        QStringList required;
        // The two texts are the messages for the partner box and the warehouse box. Only the
        // control names are compared: ComboBox1 is required only when the partner is the first
        // box.
        for (const RequiredBox& b : p.header->requiredBoxes("单位空", "仓库空"))
            required << b.control;
        EXPECT_EQ(required, c.required) << c.name;
    }
}

TEST(EntryHeader, ClearAndTheViewMode) {
    // The clock is pinned so that clear writes a known date. It is reset straight after clear,
    // once the date has been taken.
    dates::Clock::set(QDateTime(QDate(2026, 3, 10), QTime(9, 30)));
    HeaderShape shape = shapeOf(FirstBox::Partner, true);
    // With dateEditable set, neither the date box nor the number box is read-only.
    shape.rules.dateEditable = true;
    const HeaderPanel p(shape);
    EXPECT_FALSE(p.header->date()->isReadOnly());
    EXPECT_FALSE(p.header->number()->isReadOnly());
    p.header->partner()->setEditText("甲");
    p.header->type()->setEditText("乙");
    p.header->summary()->setText("丙");
    p.header->setNumber("RKD-1", 1);
    // clear empties the partner, type, summary and number boxes and puts today's date, from the
    // pinned clock, in the date box.
    p.header->clear();
    dates::Clock::reset();
    EXPECT_EQ(p.header->partner()->currentText(), "");
    EXPECT_EQ(p.header->type()->currentText(), "");
    EXPECT_EQ(p.header->summary()->text(), "");
    EXPECT_EQ(p.header->number()->text(), "");
    EXPECT_EQ(p.header->date()->text(), "2026-03-10");

    // setEditable(false) disables every box and button of the header except the date box.
    // setEditable(true) enables them again, checked here on the type box's button.
    p.header->setEditable(false);
    for (const char* name : {"ComboBox1", "ComboBox2", "ComboBox3", "ComboBox5", "Edit5", "Edit3", "SpeedButton1",
                             "SpeedButton2", "SpeedButton3", "SpeedButton4"})
        EXPECT_FALSE(p.control(name)->isEnabled()) << name;
    EXPECT_TRUE(p.header->date()->isEnabled()) << "the date keeps its own setting";
    p.header->setEditable(true);
    EXPECT_TRUE(p.control("SpeedButton4")->isEnabled());
}

} // namespace
