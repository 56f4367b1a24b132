#include "widgets/datefield.h"

#include <QCalendarWidget>
#include <QDateEdit>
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
