#pragma once

#include <QString>

// Pinyin initials of goods short names, stored in the goods' `py` column for quick lookup.
namespace pinyin {

// One character's initial: the pinyin letter of a first-level GB2312 Chinese character, an ASCII letter in upper
// case, an ASCII digit as is; an empty string for anything else.
QString initial(char32_t ch);

// Initials of a whole text, one character at a time.
QString initials(const QString& text);

} // namespace pinyin
