#include "widgets/datefield.h"

#include "platform/dialogs.h"

#include <QCalendarWidget>
#include <QDateEdit>
#include <QFontMetrics>
#include <QLineEdit>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

// Opens the field's calendar as a clerk does: a click on the arrow at its right end.
QCalendarWidget* openCalendar(QDateEdit* field) {
    QTest::mouseClick(field, Qt::LeftButton, {}, QPoint(field->width() - 6, field->height() / 2));
    return field->calendarWidget();
}

QString monthButton(QCalendarWidget* calendar) {
    return calendar->findChild<QToolButton*>(QStringLiteral("qt_calendar_monthbutton"))->text();
}

// The day names of the calendar's title row, left to right.
QStringList dayNames(QCalendarWidget* calendar) {
    const QAbstractItemModel* m = calendar->findChild<QTableView*>(QStringLiteral("qt_calendar_calendarview"))->model();
    QStringList names;
    for (int c = 0; c < m->columnCount(); ++c)
        names << m->index(0, c).data().toString();
    return names;
}

// A field shown in a window with a box after it, and the line box that shows its text, as a clerk types into them.
class TypedDateField : public ::testing::Test {
protected:
    void SetUp() override {
        m_window.resize(300, 80);
        field = widgets::dateField(QStringLiteral("DateTimePicker1"), &m_window);
        next = new QLineEdit(&m_window);
        field->setGeometry(10, 10, 180, 26);
        next->setGeometry(10, 45, 180, 26);
        m_window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_window));
        edit = field->findChild<QLineEdit*>();
        ASSERT_TRUE(edit);
    }

    QWidget m_window;
    QDateEdit* field = nullptr;
    QLineEdit* next = nullptr; // the box the field's Tab goes to
    QLineEdit* edit = nullptr;
};

} // namespace

// A field shows its date as yyyy-MM-dd under the documents' name; without a date it keeps the field's default.
TEST(DateField, ShowsItsDateAsYearMonthDayUnderItsName) {
    QWidget window;
    QDateEdit* plain = widgets::dateField(QStringLiteral("DateTimePicker1"), &window);
    QDateEdit* dated = widgets::dateField(QStringLiteral("DateTimePicker2"), &window, QDate(2026, 12, 3));
    EXPECT_EQ(plain->objectName(), QStringLiteral("DateTimePicker1"));
    EXPECT_EQ(plain->text(), QStringLiteral("2000-01-01"));
    EXPECT_EQ(dated->text(), QStringLiteral("2026-12-03"));
    for (QDateEdit* f : {plain, dated}) {
        EXPECT_EQ(f->parentWidget(), &window);
        EXPECT_EQ(f->displayFormat(), QStringLiteral("yyyy-MM-dd"));
        EXPECT_TRUE(f->calendarPopup());
    }
}

// The calendar that drops down names its months and days in Chinese, for a new field and for one shaped later,
// also when a key was typed into the field first.
TEST(DateField, CalendarPopUpSpeaksChinese) {
    QWidget window;
    window.resize(300, 120);
    QDateEdit* made = widgets::dateField(QStringLiteral("DateTimePicker1"), &window, QDate(2026, 12, 13));
    auto* shaped = new QDateEdit(QDate(2026, 12, 13), &window);
    widgets::shapeDateField(shaped);
    auto* typed = widgets::dateField(QStringLiteral("DateTimePicker3"), &window, QDate(2026, 12, 13));
    made->setGeometry(10, 10, 150, 26);
    shaped->setGeometry(10, 45, 150, 26);
    typed->setGeometry(10, 80, 150, 26);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QTest::keyClick(typed, Qt::Key_Right);

    for (QDateEdit* field : {made, shaped, typed}) {
        QCalendarWidget* calendar = openCalendar(field);
        ASSERT_TRUE(calendar->isVisible()) << field->objectName().toStdString();
        EXPECT_EQ(monthButton(calendar), QStringLiteral("十二月"));
        EXPECT_EQ(
            dayNames(calendar),
            QStringList({QStringLiteral("周日"), QStringLiteral("周一"), QStringLiteral("周二"), QStringLiteral("周三"),
                         QStringLiteral("周四"), QStringLiteral("周五"), QStringLiteral("周六")}));
        calendar->window()->close();
    }
}

// A click on a part of the date takes that part whole, so what is typed replaces it: "01" typed after a click on the
// day gives the first of the month, as it does for the month and the year.
TEST_F(TypedDateField, TypingAfterAClickOnAPartReplacesThatPart) {
    struct Case {
        int firstChar; // of the clicked part in "2026-12-14"
        const char* typed;
        QDate expected;
    };
    const QList<Case> cases{{8, "01", QDate(2026, 12, 1)},
                            {9, "01", QDate(2026, 12, 1)},
                            {5, "03", QDate(2026, 3, 14)},
                            {2, "2025", QDate(2025, 12, 14)}};
    for (const Case& c : cases) {
        field->setDate(QDate(2026, 12, 14));
        const QString text = edit->text();
        ASSERT_EQ(text, QStringLiteral("2026-12-14"));
        // The middle of the clicked character, where the line edit draws it.
        const QFontMetrics metrics(edit->font());
        const int x = edit->contentsRect().left() + edit->textMargins().left() + 2 +
                      metrics.horizontalAdvance(text.left(c.firstChar)) +
                      metrics.horizontalAdvance(text.mid(c.firstChar, 1)) / 2;
        QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(x, edit->height() / 2));
        QTest::keyClicks(field, QString::fromLatin1(c.typed));
        EXPECT_EQ(field->date(), c.expected)
            << "typed " << c.typed << " at character " << c.firstChar << ": " << edit->text().toStdString();
    }
}

// A date typed whole over the whole field (Ctrl+A, or the field entered with Tab) is taken: with "-", "/" or "."
// between its parts or as eight digits, ending on its own when complete or on Enter. What is no date leaves the field's
// date.
TEST_F(TypedDateField, ADateTypedWholeIsTaken) {
    struct Case {
        const char* typed;
        Qt::Key end; // Qt::Key_unknown: nothing after the text
        QDate expected;
    };
    const QList<Case> cases{
        {"2026-12-01", Qt::Key_unknown, QDate(2026, 12, 1)}, {"2025-3-5", Qt::Key_Return, QDate(2025, 3, 5)},
        {"2025/03/05", Qt::Key_unknown, QDate(2025, 3, 5)},  {"2024.2.29", Qt::Key_Tab, QDate(2024, 2, 29)},
        {"20261203", Qt::Key_unknown, QDate(2026, 12, 3)},   {"2026-13-01", Qt::Key_unknown, QDate(2026, 12, 14)},
        {"2025-2-29", Qt::Key_Return, QDate(2026, 12, 14)},  {"2026-1", Qt::Key_Return, QDate(2026, 12, 14)},
        {"2026-1", Qt::Key_Escape, QDate(2026, 12, 14)}};
    for (const Case& c : cases) {
        field->setDate(QDate(2026, 12, 14));
        field->setFocus();
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        ASSERT_EQ(edit->selectedText(), QStringLiteral("2026-12-14"));
        QTest::keyClicks(field, QString::fromLatin1(c.typed));
        if (c.end != Qt::Key_unknown)
            QTest::keyClick(field, c.end);
        EXPECT_EQ(field->date(), c.expected) << c.typed << ": " << edit->text().toStdString();
        EXPECT_EQ(edit->text(), c.expected.toString(QStringLiteral("yyyy-MM-dd"))) << c.typed;
    }
    // Typed while the clerk is in the middle of it: the field shows what was typed so far, Backspace included.
    field->setFocus();
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(field, QStringLiteral("2026-11"));
    QTest::keyClick(field, Qt::Key_Backspace);
    EXPECT_EQ(edit->text(), QStringLiteral("2026-1"));
    QTest::keyClicks(field, QStringLiteral("2-24"));
    EXPECT_EQ(field->date(), QDate(2026, 12, 24));
    // Leaving the field takes a date complete but for its end.
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(field, QStringLiteral("2027-1-2"));
    next->setFocus();
    EXPECT_EQ(field->date(), QDate(2027, 1, 2));
    EXPECT_EQ(edit->text(), QStringLiteral("2027-01-02"));
}

// A date typed whole with one stray key is no date: the field beeps and keeps its date, whether the key comes first,
// after the whole date, or among its digits, and whatever is typed after it; the date typed again is taken.
TEST_F(TypedDateField, ADateTypedWithAStrayKeyKeepsTheOldDate) {
    struct Case {
        const char* typed;
        Qt::Key end;
    };
    const QList<Case> cases{{"-2026-01-01", Qt::Key_Return}, {"2026-12-01-01", Qt::Key_Return},
                            {"2026-1-1e3", Qt::Key_Return},  {"2026-12-01-01", Qt::Key_Tab},
                            {"x20261201", Qt::Key_Return},   {"20261201 ", Qt::Key_Return},
                            {"2026-1-1e3", Qt::Key_unknown}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        field->setDate(QDate(2026, 12, 14));
        field->setFocus();
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        ASSERT_EQ(edit->selectedText(), QStringLiteral("2026-12-14"));
        dialogs::Recorder boxes;
        QTest::keyClicks(field, QString::fromLatin1(c.typed));
        if (c.end != Qt::Key_unknown)
            QTest::keyClick(field, c.end);
        else
            next->setFocus();
        EXPECT_EQ(field->date(), QDate(2026, 12, 14)) << edit->text().toStdString();
        EXPECT_EQ(edit->text(), QStringLiteral("2026-12-14"));
        EXPECT_GE(boxes.beeps(), 1);
    }
    field->setFocus();
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(field, QStringLiteral("2026-12-01"));
    EXPECT_EQ(field->date(), QDate(2026, 12, 1));
}
