/*
 * Keeps a failure's text, cut to the message and lead limits, both as a QString and as what().
 */
#include "failure.h"

#include "dberror.h"

namespace {
QString shown(const QString& text) {
    return dberror::cutText(text, dberror::messageLimit + dberror::leadLimit);
}
} // namespace

Failure::Failure(const QString& text) : std::runtime_error(shown(text).toStdString()), m_text(shown(text)) {}

void Failure::setText(const QString& text) {
    m_text = shown(text);
    // Reassigns the base so what() keeps matching m_text.
    static_cast<std::runtime_error&>(*this) = std::runtime_error(m_text.toStdString());
}
