#pragma once
#include <QString>

// Patterns for `like ? escape '\'` built from what a clerk typed, its wildcards taken literally.
namespace sql {

// A pattern for `like ? escape '\'` that matches text starting with `prefix` taken literally.
QString likePrefix(const QString& prefix);
// The same for text containing `part`.
QString likeContains(const QString& part);
// A pattern that matches exactly `text`, its wildcards taken literally.
QString likeLiteral(const QString& text);
// Whether a like pattern is longer than the databases compare (SQLite refuses one over 50,000 bytes). No text the
// system stores is that long, so such a pattern matches nothing.
bool likeTooLong(const QString& pattern);

} // namespace sql
