/*
 * Formats and parses the yyyy-MM-dd short date and a date-time text. It also keeps one
 * process-wide clock: now() and today() give the fixed moment while one is set and the real time
 * otherwise, under a mutex so threads may set and read it.
 */
#include "dates.h"

#include <QRegularExpression>
#include <mutex>

namespace dates {
namespace {
std::mutex clockMutex;
QDateTime fixedNow;
} // namespace

QString shortDate(const QDate& date) {
    int y = 0, m = 0, d = 0;
    date.getDate(&y, &m, &d);
    // Written digit by digit where the year has four: reading the format each time costs more than the date.
    if (y < 1 || y > 9999)
        return date.toString(QStringLiteral("yyyy-MM-dd"));
    // Each digit is its character code offset from '0', so every field keeps its leading zeros:
    // year 987 gives 0, 9, 8, 7 and month 5 gives 0, 5.
    const char16_t text[10] = {char16_t(u'0' + y / 1000),
                               char16_t(u'0' + y / 100 % 10),
                               char16_t(u'0' + y / 10 % 10),
                               char16_t(u'0' + y % 10),
                               u'-',
                               char16_t(u'0' + m / 10),
                               char16_t(u'0' + m % 10),
                               u'-',
                               char16_t(u'0' + d / 10),
                               char16_t(u'0' + d % 10)};
    return QString(reinterpret_cast<const QChar*>(text), 10);
}

std::optional<QDate> parseShortDate(const QString& text) {
    // The pattern fixes the shape. fromString then refuses a month or day the calendar lacks, such
    // as month 13, which the pattern alone lets through.
    static const QRegularExpression re(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"));
    if (!re.match(text).hasMatch())
        return std::nullopt;
    const QDate d = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
    if (!d.isValid())
        return std::nullopt;
    return d;
}

QString dateTimeText(const QDateTime& when) {
    return when.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QDate Clock::today() {
    return now().date();
}

QDateTime Clock::now() {
    std::lock_guard lock(clockMutex);
    return fixedNow.isValid() ? fixedNow : QDateTime::currentDateTime();
}

void Clock::set(const QDateTime& fixed) {
    std::lock_guard lock(clockMutex);
    fixedNow = fixed;
}

} // namespace dates
