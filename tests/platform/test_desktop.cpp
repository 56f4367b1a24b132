/*
 * Checks that Qt's own texts come back in Chinese, both from QCoreApplication::translate and in a
 * Qt-drawn file dialog, and how Enter presses buttons. The EnterKey fixture shows one window at a
 * time: show() hands the window to m_window, which deletes any window shown before, and waits
 * until the window is active. Each key case builds a fresh window, focuses the button under test
 * and counts that button's clicked signals, so a key that reaches no button leaves the count at 0.
 */
#include "platform/desktop.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Qt's own texts come in Chinese: the standard buttons, the file dialog, a line edit's context menu.
TEST(QtChinese, StandardTextsAreTranslated) {
    // Each entry is a translation context, the English source text and the text expected back;
    // translate() finds a translation only when the context matches the one Qt itself uses.
    const QList<std::tuple<const char*, const char*, QString>> texts{
        {"QPlatformTheme", "Cancel", "取消"},
        {"QFileDialog", "Look in:", "查找范围："},
        {"QFileDialog", "Files of type:", "文件类型："},
        {"QLineEdit", "&Copy", "复制(&C)"},
        {"QLineEdit", "Select All", "全选"},
    };
    for (const auto& [context, text, chinese] : texts)
        EXPECT_EQ(QCoreApplication::translate(context, text), chinese) << context << " " << text;
}

// Qt's own file dialog (the non-native one the programs show) in Chinese. With VORDA_GRAB_FILEDIALOG set to a
// file name, the test also saves a picture of the dialog there.
TEST(QtChinese, TheFileDialogSpeaksChinese) {
    QFileDialog dialog(nullptr, QStringLiteral("选择文件"), QDir::tempPath(), QStringLiteral("Vorda帐套文件 (*.mdb)"));
    // Only the Qt-drawn dialog is made of child widgets, so the findChildren calls below can read
    // its labels and buttons.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.resize(720, 440);
    dialog.show();
    QStringList texts;
    // Label and button texts go into one list, so a check passes whichever kind of widget carries
    // the string.
    for (const QLabel* label : dialog.findChildren<QLabel*>())
        texts << label->text();
    for (const QAbstractButton* button : dialog.findChildren<QAbstractButton*>())
        texts << button->text();
    for (const char* expected : {"查找范围：", "文件类型：", "取消"})
        EXPECT_TRUE(texts.contains(QString::fromUtf8(expected))) << expected << " in " << texts.join('|').toStdString();
    const QString picture = qEnvironmentVariable("VORDA_GRAB_FILEDIALOG");
    if (!picture.isEmpty()) {
        EXPECT_TRUE(dialog.grab().save(picture));
    }
}

// A shown, active window with the controls the cases press.
class EnterKey : public ::testing::Test {
protected:
    // Returns the window as its own type W; resetting m_window first deletes the earlier window,
    // so in a loop each case's window lives until the next show() or the end of the test.
    template <class W> W* show(W* window) {
        m_window.reset(window);
        window->show();
        window->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(window));
        return window;
    }
    std::unique_ptr<QWidget> m_window;
};

TEST_F(EnterKey, PressesTheFocusedButtonOfAWindow) {
    struct Case {
        const char* what;
        bool tool;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int clicks;
    };
    // Keypad Enter arrives as Key_Enter with KeypadModifier; Ctrl+Return must give no click, and
    // Space keeps its usual press.
    const QList<Case> cases{
        {"Return on a push button", false, Qt::Key_Return, Qt::NoModifier, 1},
        {"keypad Enter on a push button", false, Qt::Key_Enter, Qt::KeypadModifier, 1},
        {"Return on a tool button", true, Qt::Key_Return, Qt::NoModifier, 1},
        {"Ctrl+Return is not Enter", false, Qt::Key_Return, Qt::ControlModifier, 0},
        {"Space still presses", false, Qt::Key_Space, Qt::NoModifier, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto* window = new QWidget;
        auto* layout = new QHBoxLayout(window);
        auto* edit = new QLineEdit(window);
        auto* push = new QPushButton(QStringLiteral("确定"), window);
        auto* tool = new QToolButton(window);
        // Gives the tool button strong focus, as the push button has, so either one can be the
        // focused target.
        tool->setFocusPolicy(Qt::StrongFocus);
        layout->addWidget(edit);
        layout->addWidget(push);
        layout->addWidget(tool);
        int clicks = 0;
        // The cast is needed because the two branches point to different button types.
        QAbstractButton* target = c.tool ? static_cast<QAbstractButton*>(tool) : push;
        // Only the target's clicks are counted, so a key that presses nothing, or presses another
        // button, shows as 0.
        QObject::connect(target, &QAbstractButton::clicked, [&] { ++clicks; });
        show(window);
        target->setFocus();
        // A fatal check here ends the whole test, so the later cases do not run on a window
        // without focus.
        ASSERT_TRUE(target->hasFocus());
        QTest::keyClick(target, c.key, c.modifiers);
        EXPECT_EQ(clicks, c.clicks);
    }
}

// One press, three auto-repeated presses and one release must give exactly one click.
TEST_F(EnterKey, HeldDownEnterClicksOnce) {
    auto* window = new QWidget;
    auto* push = new QPushButton(QStringLiteral("保存"), window);
    int clicks = 0;
    QObject::connect(push, &QPushButton::clicked, [&] { ++clicks; });
    show(window);
    push->setFocus();
    QTest::keyPress(push, Qt::Key_Return);
    for (int i = 0; i < 3; ++i) {
        QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QString(), true);
        // sendEvent delivers each repeat at once, so all of them are handled before the release.
        QApplication::sendEvent(push, &repeat);
    }
    QTest::keyRelease(push, Qt::Key_Return);
    EXPECT_EQ(clicks, 1);
}

// In a dialog, Enter keeps the dialog's own default-button behaviour.
TEST_F(EnterKey, ADialogKeepsItsDefaultButton) {
    auto* dialog = new QDialog;
    auto* layout = new QHBoxLayout(dialog);
    auto* edit = new QLineEdit(dialog);
    auto* ok = new QPushButton(QStringLiteral("确定"), dialog);
    auto* other = new QPushButton(QStringLiteral("其它"), dialog);
    // Without this, giving other the focus could make it the button Enter presses.
    other->setAutoDefault(false);
    ok->setDefault(true);
    layout->addWidget(edit);
    layout->addWidget(ok);
    layout->addWidget(other);
    int okClicks = 0;
    int otherClicks = 0;
    QObject::connect(ok, &QPushButton::clicked, [&] { ++okClicks; });
    QObject::connect(other, &QPushButton::clicked, [&] { ++otherClicks; });
    show(dialog);

    edit->setFocus();
    // With focus in the line edit, Return goes to the default button: okClicks becomes 1.
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(okClicks, 1);
    // A button the dialog set apart from the default one: Enter still goes to the default button.
    dialog->show();
    other->setFocus();
    // Focus is on a button that is not auto-default, so the dialog still presses ok: okClicks 2,
    // otherClicks 0.
    QTest::keyClick(other, Qt::Key_Return);
    EXPECT_EQ(okClicks, 2);
    EXPECT_EQ(otherClicks, 0);
}

} // namespace
