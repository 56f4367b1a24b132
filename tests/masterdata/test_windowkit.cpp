#include "widgets/recordform.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QWidget>

namespace {

// Enter walks the fields in the given order, the hook sees each step first, and the last field keeps its Enter
// (a memo takes it as a new line).
TEST(WindowKit, EnterMovesThroughTheOrderAndTheLastFieldKeepsIt)
{
    QWidget window;
    auto* first = new QLineEdit(&window);
    auto* second = new QLineEdit(&window);
    auto* memo = new QPlainTextEdit(&window);
    auto* enter = new widgets::EnterOrder(&window, {first, second, memo});
    QList<QWidget*> seen;
    enter->setBeforeMove([&seen](QWidget* next) { seen << next; });
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    first->setFocus();
    QTest::keyClick(first, Qt::Key_Return);
    EXPECT_EQ(window.focusWidget(), second);
    QTest::keyClick(second, Qt::Key_Enter);
    EXPECT_EQ(window.focusWidget(), memo);
    EXPECT_EQ(seen, (QList<QWidget*>{second, memo}));

    memo->setPlainText(QStringLiteral("一行"));
    memo->moveCursor(QTextCursor::End);
    QTest::keyClick(memo, Qt::Key_Return);
    EXPECT_EQ(window.focusWidget(), memo);
    EXPECT_EQ(memo->toPlainText(), QStringLiteral("一行\n"));
    EXPECT_EQ(seen.size(), 2);

    // Other keys go to the field as ever.
    QTest::keyClick(first, Qt::Key_A);
    EXPECT_EQ(first->text(), QStringLiteral("a"));
}

} // namespace
