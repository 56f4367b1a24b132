#pragma once
#include <QDate>
#include <QDateTime>
#include <QString>
#include <optional>

// The system's short date form is yyyy-MM-dd everywhere; "today" comes from one clock that tests can set.
namespace dates {

QString shortDate(const QDate& date);
// Strict yyyy-MM-dd of a real calendar day; anything else gives nothing.
std::optional<QDate> parseShortDate(const QString& text);
QString dateTimeText(const QDateTime& when); // yyyy-MM-dd HH:mm:ss

class Clock {
public:
    static QDate today();
    static QDateTime now();
    // Fixes the clock at a moment (tests); an invalid value returns to the real clock.
    static void set(const QDateTime& fixed);
    static void reset() { set(QDateTime()); }
};

} // namespace dates
