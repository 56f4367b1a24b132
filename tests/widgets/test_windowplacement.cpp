#include "widgets/windowplacement.h"

#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

// A window larger than its screen takes the screen, and its content, kept at the size it was made for, scrolls;
// every control stays where the window put it and can be scrolled to.
TEST(WindowPlacement, AWindowLargerThanTheScreenTakesTheScreenAndScrolls) {
    QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_TRUE(screen);
    const QRect area = screen->availableGeometry();
    for (const widgets::Placement how : {widgets::Placement::Centred, widgets::Placement::Kept}) {
        QWidget window;
        auto* grid = new QGridLayout(&window);
        QList<QPushButton*> buttons;
        for (int row = 0; row < 12; ++row) {
            auto* b = new QPushButton(QStringLiteral("按钮%1").arg(row), &window);
            b->setMinimumHeight(area.height() / 8); // together half again as tall as the screen
            grid->addWidget(new QLabel(QStringLiteral("第%1行").arg(row), &window), row, 0);
            grid->addWidget(b, row, 1);
            buttons << b;
        }
        auto* hidden = new QLabel(QStringLiteral("藏"), &window);
        hidden->hide();
        window.resize(area.width() / 2, area.height() * 3 / 2);
        widgets::placeOnScreen(&window, how);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

        const QMargins frame = widgets::windowFrame(&window);
        EXPECT_TRUE(area.contains(window.frameGeometry())) << int(how);
        EXPECT_EQ(window.height() + frame.top() + frame.bottom(), area.height()) << "the window takes the screen";
        auto* scroll = window.findChild<QScrollArea*>();
        ASSERT_TRUE(scroll) << int(how);
        EXPECT_GE(scroll->widget()->height(), area.height() * 3 / 2) << "the content keeps the height it was made for";
        EXPECT_GE(scroll->widget()->height(), grid->minimumSize().height());
        EXPECT_GT(scroll->verticalScrollBar()->maximum(), 0);
        EXPECT_TRUE(hidden->isHidden()) << "a control hidden by the window stays hidden";
        scroll->ensureWidgetVisible(buttons.last());
        EXPECT_TRUE(buttons.last()->isVisible());
        EXPECT_GT(scroll->verticalScrollBar()->value(), 0) << "the last button is reached by scrolling";
        // Shown again, the window keeps its scrolling content and stays on the screen.
        window.hide();
        window.show();
        EXPECT_TRUE(area.contains(window.frameGeometry()));
        EXPECT_EQ(window.findChildren<QScrollArea*>().size(), 1);
    }
}
