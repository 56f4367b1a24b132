/*
 * Tests the message-box layer through recorders that capture boxes and beeps instead of showing
 * them. Events are kept in call order, and questions are answered from a queued script. An
 * unscripted question gets a refusing answer, and an inner recorder takes the events while it
 * exists. The last test checks that an exception thrown from a click handler becomes one error box
 * and one beep, and that the next click is handled normally.
 */
#include "platform/application.h"
#include "platform/dialogs.h"

#include "tests/support/testsupport.h"

#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>
#include <stdexcept>

namespace {

TEST(Dialogs, RecorderKeepsBoxesAndBeepsInOrderAndAnswersFromItsScript) {
    testsupport::Boxes boxes;
    dialogs::beep();
    dialogs::warning(nullptr, "你未被授权使用此功能！");
    // A scripted answer is queued before the question it answers; Ok makes ask() return true.
    boxes.script(dialogs::Button::Ok);
    EXPECT_TRUE(dialogs::ask(nullptr, "确定要删除吗？"));
    // No makes confirm() return false, and its third argument becomes the box's title.
    boxes.script(dialogs::Button::No);
    EXPECT_FALSE(dialogs::confirm(nullptr, "是否退出？", "退出"));
    dialogs::information(nullptr, "完成");

    // There are five events: the beep first, then one per box, in call order.
    const auto& e = boxes.events();
    ASSERT_EQ(e.size(), 5);
    EXPECT_EQ(e[0].kind, dialogs::Event::Beep);
    EXPECT_EQ(e[1].title, "警告");
    EXPECT_EQ(e[1].icon, dialogs::Icon::Warning);
    EXPECT_EQ(e[2].title, "询问");
    EXPECT_EQ(e[2].buttons, dialogs::Buttons::OkCancel);
    EXPECT_EQ(e[3].title, "退出");
    EXPECT_EQ(e[3].answer, dialogs::Button::No);
    EXPECT_EQ(e[4].icon, dialogs::Icon::Information);
    EXPECT_EQ(boxes.beeps(), 1);
    // texts() holds the four box texts and leaves the beep out.
    EXPECT_EQ(boxes.texts(), QStringList({"你未被授权使用此功能！", "确定要删除吗？", "是否退出？", "完成"}));
}

TEST(Dialogs, AnUnscriptedQuestionIsRefusedAndReported) {
    QList<dialogs::Event> reported;
    dialogs::Recorder boxes([&](const dialogs::Event& e) { reported << e; });
    EXPECT_FALSE(dialogs::ask(nullptr, "继续吗？"));
    // Unscripted, the refusing answer depends on the buttons: Cancel for ask(), No for a Yes/No
    // box.
    EXPECT_EQ(dialogs::show(nullptr, "t", "x", dialogs::Icon::Question, dialogs::Buttons::YesNo), dialogs::Button::No);
    ASSERT_EQ(reported.size(), 2);
    EXPECT_EQ(reported[0].text, "继续吗？");
    EXPECT_EQ(reported[0].answer, dialogs::Button::Cancel);
}

TEST(Dialogs, RecordersNest) {
    testsupport::Boxes outer;
    {
        testsupport::Boxes inner;
        dialogs::information(nullptr, "inner");
        EXPECT_EQ(inner.texts(), QStringList{"inner"});
    }
    // Once the inner recorder is gone, boxes reach the outer one again.
    dialogs::information(nullptr, "outer");
    EXPECT_EQ(outer.texts(), QStringList{"outer"});
}

// A handler that throws: the error box shows, titled with the program's title, and the program goes on.
TEST(Application, AnExceptionFromAHandlerShowsTheErrorBoxAndTheProgramGoesOn) {
    QPushButton button("x");
    button.resize(60, 24);
    button.show();
    int clicks = 0;
    QObject::connect(&button, &QPushButton::clicked, [&] {
        // Only the first click throws.
        if (++clicks == 1)
            throw std::runtime_error("库存不足");
    });
    testsupport::Boxes boxes;
    QTest::mouseClick(&button, Qt::LeftButton);
    ASSERT_EQ(boxes.boxes().size(), 1);
    EXPECT_EQ(boxes.boxes()[0].title, platform::Application::title());
    EXPECT_EQ(boxes.boxes()[0].title, "VordaKorvex3000标准版");
    EXPECT_EQ(boxes.boxes()[0].text, "库存不足");
    EXPECT_EQ(boxes.boxes()[0].icon, dialogs::Icon::Error);
    EXPECT_EQ(boxes.beeps(), 1);
    QTest::mouseClick(&button, Qt::LeftButton); // the next click is handled normally
    EXPECT_EQ(clicks, 2);
    EXPECT_EQ(boxes.boxes().size(), 1);
}

} // namespace
