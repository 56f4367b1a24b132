#include "zelmarfixture.h"

#include "assembly/docwindow.h"
#include "assembly/goodschooserwindow.h"
#include "assembly/modeleditorwindow.h"
#include "assembly/modellistwindow.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

namespace {

using namespace zelmar;

QString focusName() {
    QWidget* w = QApplication::focusWidget();
    // An editable combo box's line box stands for the combo box.
    if (w && qobject_cast<QComboBox*>(w->parentWidget()))
        w = w->parentWidget();
    return w ? w->objectName() : QStringLiteral("(none)");
}

// Enter pressed in each focused control in turn; the names the focus visits.
QStringList walkEnter(int presses) {
    QStringList visited;
    for (int i = 0; i < presses; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        visited << focusName();
    }
    return visited;
}

// A document or model window shown and active, before any set is opened.
class EnterKeys : public ZelmarTest {
protected:
    template <class W> W* show() {
        auto* w = new W;
        m_window.reset(w);
        w->show();
        w->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(w));
        return w;
    }
    void enableHeader(ModelForm* w, bool on) {
        for (const char* n : {"Edit2", "Edit3", "Edit4", "Edit5", "Edit6", "Edit7", "Edit8", "Edit9", "Edit10"})
            w->box(QString::fromLatin1(n))->setEnabled(on);
        for (const char* n : {"ComboBox1", "ComboBox2", "ComboBox3"})
            w->combo(QString::fromLatin1(n))->setEnabled(on);
    }
    void TearDown() override {
        m_window.reset();
        ZelmarTest::TearDown();
    }
    std::unique_ptr<QWidget> m_window;
};

const QStringList headerAfterEdit2{"Edit3",     "Edit4",     "Edit5", "ComboBox1", "Edit6",  "Edit7",
                                   "ComboBox2", "ComboBox3", "Edit8", "Edit9",     "Edit10", "StringGrid1"};

TEST_F(EnterKeys, OperationBoxesOfBothKinds) {
    struct Case {
        bool assembly;
        QStringList chain;
    };
    // The dismantling price is read-only and Enter passes it by.
    for (const Case& c : {Case{true, {"Edit16", "Edit19", "BitBtn1"}}, Case{false, {"Edit19", "BitBtn1"}}}) {
        SCOPED_TRACE(c.assembly ? "assembly" : "dismantling");
        DocWindow* w = c.assembly ? static_cast<DocWindow*>(show<Tform_sczzd>()) : show<Tform_sccxd>();
        w->box("Edit15")->setFocus();
        QTest::keyClicks(w->box("Edit15"), "2x");
        EXPECT_EQ(w->box("Edit15")->text(), "2");
        EXPECT_EQ(walkEnter(c.chain.size()), c.chain);
        if (c.assembly) {
            // Leaving the quantity and the price by Enter computes the amount.
            w->box("Edit16")->setText("5");
            w->box("Edit16")->setFocus();
            QTest::keyClick(w->box("Edit16"), Qt::Key_Return);
            EXPECT_EQ(w->box("Edit17")->text(), Documents::amount("2", "5"));
            // The loss or gain that follows the amount is arithmetic: it asks no database, so says nothing here.
            EXPECT_EQ(m_boxes.texts(), QStringList());
        }
    }
}

TEST_F(EnterKeys, HeaderBoxesWalkToTheGrid) {
    auto* w = show<Tform_sczzd>();
    // As built the header only shows the model: Enter in the code box with no warehouses asks for them.
    EXPECT_FALSE(w->box("Edit2")->isEnabled());
    w->box("Edit1")->setFocus();
    QTest::keyClick(w->box("Edit1"), Qt::Key_Return);
    EXPECT_EQ(m_boxes.texts(), QStringList{"请选择出库仓库和入库仓库！"});

    enableHeader(w, true);
    w->box("Edit2")->setFocus();
    EXPECT_EQ(walkEnter(headerAfterEdit2.size()), headerAfterEdit2);

    // A control that cannot take the focus is passed over.
    for (const char* n : {"Edit4", "Edit5"})
        w->box(n)->setEnabled(false);
    w->combo("ComboBox1")->setEnabled(false);
    w->box("Edit3")->setFocus();
    EXPECT_EQ(walkEnter(1), QStringList{"Edit6"});
    // With every box after it disabled, Enter in Edit2 still reaches the grid.
    enableHeader(w, false);
    w->box("Edit2")->setEnabled(true);
    w->box("Edit2")->setFocus();
    EXPECT_EQ(walkEnter(1), QStringList{"StringGrid1"});
}

TEST_F(EnterKeys, ComboPicksMoveOnAndPricesAreChecked) {
    auto* w = show<Tform_sccxd>();
    enableHeader(w, true);
    const QList<QPair<const char*, QString>> picks{
        {"ComboBox1", "Edit6"}, {"ComboBox2", "ComboBox3"}, {"ComboBox3", "Edit8"}};
    for (const auto& [combo, next] : picks) {
        QComboBox* c = w->combo(combo);
        c->addItem("件");
        c->setFocus();
        emit c->activated(0);
        EXPECT_EQ(focusName(), next) << combo;
    }

    // Letters are dropped; the limits take a sign, while a price checks every change and a lone "-" is no number.
    for (const auto& [n, typed] : QList<QPair<const char*, QString>>{
             {"Edit6", "1a.5b"}, {"Edit7", "1a.5b"}, {"Edit8", "-1a.5b"}, {"Edit9", "-1a.5b"}}) {
        QLineEdit* e = w->box(n);
        e->clear();
        QTest::keyClicks(e, typed);
        EXPECT_EQ(e->text(), QString(typed).remove('a').remove('b')) << n;
    }
    // A pasted or loaded price that is not a number beeps, says so and is emptied.
    m_boxes.clear();
    w->box("Edit7")->setText("1.2.3");
    EXPECT_EQ(m_boxes.texts(), QStringList{"价格为非法数字！"});
    EXPECT_EQ(m_boxes.beeps(), 1);
    EXPECT_EQ(w->box("Edit7")->text(), "");
    // The model editor keeps its own chain from the code box.
    auto* editor = show<Tform_bchp>();
    editor->box("Edit1")->setFocus();
    EXPECT_EQ(walkEnter(3), (QStringList{"Edit2", "Edit3", "Edit4"}));
}

} // namespace
