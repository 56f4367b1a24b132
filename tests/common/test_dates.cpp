/*
 * Tests the date helpers: the yyyy-MM-dd short form, its strict parse, and a clock that can be
 * fixed and then released.
 */
#include "common/dates.h"

#include <gtest/gtest.h>

namespace {

TEST(Dates, ShortDateFormAndStrictParse) {
    EXPECT_EQ(dates::shortDate(QDate(2026, 12, 13)), "2026-12-13");
    EXPECT_EQ(dates::shortDate(QDate(2026, 1, 5)), "2026-01-05");
    // Every year reads as Qt writes the form, an invalid date as an empty text.
    for (const QDate& d : {QDate(1, 1, 1), QDate(999, 9, 30), QDate(1000, 10, 10), QDate(9999, 12, 31),
                           QDate(10000, 1, 1), QDate(-1, 2, 3), QDate(0, 0, 0), QDate()})
        EXPECT_EQ(dates::shortDate(d), d.toString(QStringLiteral("yyyy-MM-dd"))) << d.toJulianDay();
    // 29 February is accepted in a leap year; the same day in 2023 is rejected below.
    EXPECT_EQ(dates::parseShortDate("2024-02-29"), QDate(2024, 2, 29));
    // The rejected texts require zero-padded fields, dashes, a real calendar date, a four-digit
    // year and nothing after the day.
    for (const char* bad : {"2023-02-29", "2026-13-01", "2026-1-5", "2026/01/05", "", "2026-01-05 10:00:00", "26-01-05",
                            "0000-00-00", "abcd-ef-gh"})
        EXPECT_FALSE(dates::parseShortDate(QString::fromLatin1(bad)).has_value()) << bad;
}

TEST(Dates, ClockCanBeSetAndReset) {
    // While the clock is set, both today and now report the fixed moment.
    dates::Clock::set(QDateTime(QDate(2026, 12, 13), QTime(9, 30)));
    EXPECT_EQ(dates::Clock::today(), QDate(2026, 12, 13));
    EXPECT_EQ(dates::dateTimeText(dates::Clock::now()), "2026-12-13 09:30:00");
    // Resetting returns the clock to the system time, so later tests see the real date.
    dates::Clock::reset();
    EXPECT_EQ(dates::Clock::today(), QDate::currentDate());
}

} // namespace
