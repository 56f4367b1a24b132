#include "widgets/quickentry.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListView>
#include <QTest>
#include <QWheelEvent>
#include <gtest/gtest.h>

namespace {

// A drop-down that moves on when chosen, with a box after it, in a window that is active, as a clerk works in it.
class ChosenDropDown : public ::testing::Test {
protected:
    void SetUp() override {
        m_window.resize(300, 80);
        box = new QComboBox(&m_window);
        box->addItems({"入库单", "出库单", "调拨单", "损耗单"});
        box->setGeometry(10, 10, 180, 26);
        next = new QLineEdit(&m_window);
        next->setGeometry(10, 45, 180, 26);
        widgets::moveOnWhenChosen(box);
        m_window.show();
        m_window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&m_window));
        box->setFocus();
        ASSERT_EQ(QApplication::focusWidget(), box);
    }
    // One notch of the wheel over the closed box, downwards.
    void wheelDown() {
        const QPointF at = QPointF(box->rect().center());
        QWheelEvent turn(at, box->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                         Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(box, &turn);
    }

    QWidget m_window;
    QComboBox* box = nullptr;
    QLineEdit* next = nullptr;
};

} // namespace

// ↓ and ↑ on the closed drop-down, and the wheel over it, step through its items and leave the focus on it; a choice
// made in the open list, with the mouse or with Enter, moves on to the next box.
TEST_F(ChosenDropDown, ArrowsAndTheWheelStepAndOnlyAChoiceInTheListMovesOn) {
    QTest::keyClick(box, Qt::Key_Down);
    QTest::keyClick(box, Qt::Key_Down);
    EXPECT_EQ(box->currentText(), "调拨单");
    EXPECT_EQ(QApplication::focusWidget(), box);
    QTest::keyClick(box, Qt::Key_Up);
    EXPECT_EQ(box->currentText(), "出库单");
    EXPECT_EQ(QApplication::focusWidget(), box);
    wheelDown();
    EXPECT_EQ(box->currentText(), "调拨单");
    EXPECT_EQ(QApplication::focusWidget(), box);

    box->showPopup();
    box->view()->setCurrentIndex(box->model()->index(3, 0));
    QTest::keyClick(box->view(), Qt::Key_Return);
    EXPECT_EQ(box->currentText(), "损耗单");
    EXPECT_EQ(QApplication::focusWidget(), next);

    box->setFocus();
    box->showPopup();
    QListView* list = qobject_cast<QListView*>(box->view());
    ASSERT_TRUE(list);
    const QRect item = list->visualRect(box->model()->index(0, 0));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, item.center());
    EXPECT_EQ(box->currentText(), "入库单");
    EXPECT_EQ(QApplication::focusWidget(), next);
}
