#include "dates.h"

#include <QRegularExpression>
#include <mutex>

namespace dates {
namespace {
std::mutex clockMutex;
QDateTime fixedNow;
} // namespace

QString shortDate(const QDate& date) {
    return date.toString(QStringLiteral("yyyy-MM-dd"));
}

std::optional<QDate> parseShortDate(const QString& text) {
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
