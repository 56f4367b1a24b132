/*
 * Escapes typed text for like with escape '\'. Backslashes are doubled first, so the escapes added
 * afterwards stay single.
 */
#include "likepatterns.h"

namespace sql {

QString likeLiteral(const QString& text) {
    QString escaped = text;
    escaped.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    escaped.replace(QLatin1Char('%'), QLatin1String("\\%"));
    escaped.replace(QLatin1Char('_'), QLatin1String("\\_"));
    return escaped;
}

bool likeTooLong(const QString& pattern) {
    // Up to 12,500 UTF-16 units make at most 50,000 UTF-8 bytes, so shorter text skips the
    // conversion.
    return pattern.size() > 12500 && pattern.toUtf8().size() > 50000;
}

QString likePrefix(const QString& prefix) {
    return likeLiteral(prefix) + QLatin1Char('%');
}

QString likeContains(const QString& part) {
    return QLatin1Char('%') + likePrefix(part);
}

} // namespace sql
