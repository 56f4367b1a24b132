/*
 * Attaches a child filter object to a line edit. On every text change the filter rewrites the text
 * to its canonical number, or else beeps, shows the message and clears the field.
 */
#include "passwordfield.h"

#include "dialogs.h"

#include "common/password.h"

#include <QLineEdit>
#include <QObject>

namespace platform {
namespace {
// Lives as the field's child; the flag keeps the filter's own rewrite of the text from filtering again.
class NumericPasswordFilter : public QObject {
public:
    NumericPasswordFilter(QLineEdit* field, const QString& message)
        : QObject(field), m_field(field), m_message(message) {
        connect(field, &QLineEdit::textChanged, this, &NumericPasswordFilter::apply);
    }

private:
    void apply(const QString& text) {
        // The flag matters because textChanged fires synchronously from setText and clear, which
        // would otherwise re-enter this function. Skipping empty text means the field's own
        // clear() does not prompt a second time.
        if (m_filtering || text.isEmpty())
            return;
        const auto canonical = password::canonicalPassword(text);
        m_filtering = true;
        // An empty result means the text is not accepted as a number.
        if (!canonical) {
            dialogs::beep();
            dialogs::information(m_field->window(), m_message);
            m_field->clear();
            m_field->setFocus();
        } else if (*canonical != text) {
            m_field->setText(*canonical);
        }
        m_filtering = false;
    }

    QLineEdit* m_field;
    QString m_message;
    bool m_filtering = false;
};
} // namespace

void installNumericPasswordFilter(QLineEdit* field, const QString& message) {
    // The field owns the filter through the QObject parent, so the filter is deleted together with
    // the field.
    new NumericPasswordFilter(field, message);
}

} // namespace platform
