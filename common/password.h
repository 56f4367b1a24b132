#pragma once
#include <QString>
#include <optional>

// Users' passwords and set passwords: stored as argon2id hash strings, never as the typed text.
namespace password {

// The canonical text of a numeric password as typed: empty stays empty; an optional sign and digits read as a
// signed 32-bit number and written back plainly ("007" -> "7", "+5" -> "5", "-12" stays); anything else nothing.
std::optional<QString> canonicalPassword(const QString& typed);

// Hash string of any text; the empty text stays empty.
QString hashPassword(const QString& text);
// True when `text` is the password behind `stored`; an empty stored value matches only the empty text.
bool verifyPassword(const QString& stored, const QString& text);

} // namespace password
