#include "passwordfilter.h"

#include "messages.h"

#include "common/password.h"
#include "platform/dialogs.h"

#include <QLineEdit>
#include <QObject>

namespace {
// Lives as the field's child; the flag keeps the filter's own rewrite of the text from filtering again.
class NumericPasswordFilter : public QObject {
public:
    explicit NumericPasswordFilter(QLineEdit* field) : QObject(field), m_field(field) {
        connect(field, &QLineEdit::textChanged, this, &NumericPasswordFilter::apply);
    }

private:
    void apply(const QString& text) {
        if (m_filtering || text.isEmpty())
            return;
        const auto canonical = password::canonicalPassword(text);
        m_filtering = true;
        if (!canonical) {
            dialogs::beep();
            dialogs::information(m_field->window(), msg::passwordDigits());
            m_field->clear();
            m_field->setFocus();
        } else if (*canonical != text) {
            m_field->setText(*canonical);
        }
        m_filtering = false;
    }

    QLineEdit* m_field;
    bool m_filtering = false;
};
} // namespace

void installNumericPasswordFilter(QLineEdit* field) {
    new NumericPasswordFilter(field);
}
