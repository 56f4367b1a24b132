/*
 * Builds a PostgreSQL array literal one element at a time: each add writes a separator through
 * next, then the element, and value closes the brace. Texts are quoted and escaped, numbers are
 * written bare, and NULL marks an absent element.
 */
#include "sqlarrays.h"

#include <QLocale>
#include <cmath>

namespace sql {

void ArrayText::next() {
    // Writes a comma before every element but the first, so add("a") then add(qint64(2)) gives
    // {"a",2}.
    if (m_count++ > 0)
        m_text += QLatin1Char(',');
}

ArrayText& ArrayText::add(const QString& text) {
    if (text.isNull())
        return addNull();
    next();
    m_anyValue = true;
    // Every element quoted, so that no text reads as NULL, a nested array or a separator.
    m_text.reserve(m_text.size() + text.size() + 2);
    m_text += QLatin1Char('"');
    for (const QChar c : text) {
        // A quote or backslash gets a backslash before it, so a"b is written as "a\"b".
        if (c == QLatin1Char('"') || c == QLatin1Char('\\'))
            m_text += QLatin1Char('\\');
        m_text += c;
    }
    m_text += QLatin1Char('"');
    return *this;
}

ArrayText& ArrayText::addFilled(const QString& text) {
    return text.isEmpty() ? addNull() : add(text);
}

ArrayText& ArrayText::add(double value) {
    next();
    m_anyValue = true;
    if (std::isnan(value))
        m_text += QLatin1String("NaN");
    else if (std::isinf(value))
        m_text += value > 0 ? QLatin1String("Infinity") : QLatin1String("-Infinity");
    else
        m_text += QString::number(value, 'g', QLocale::FloatingPointShortest);
    return *this;
}

ArrayText& ArrayText::add(qint64 value) {
    next();
    m_anyValue = true;
    m_text += QString::number(value);
    return *this;
}

ArrayText& ArrayText::addNull() {
    next();
    m_text += QLatin1String("NULL");
    return *this;
}

QVariant ArrayText::value() const {
    // With no elements at all, the result is also NULL rather than "{}".
    if (!m_anyValue)
        return QVariant();
    return QString(m_text + QLatin1Char('}'));
}

} // namespace sql
