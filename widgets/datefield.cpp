#include "datefield.h"

#include "platform/dialogs.h"

#include <QCalendarWidget>
#include <QDateEdit>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QSignalBlocker>
#include <algorithm>
#include <utility>

namespace widgets {

namespace {

// The pop-up is a window of its own, so it does not take a locale from its field; building its calendar costs
// several times the field itself, so it is put into Chinese at the field's first click or key, just before Qt
// would build it to show it.
class ChineseCalendar : public QObject {
public:
    explicit ChineseCalendar(QDateEdit* field) : QObject(field) { field->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type t = event->type();
        if (t != QEvent::MouseButtonPress && t != QEvent::MouseButtonDblClick && t != QEvent::KeyPress)
            return false;
        auto* field = static_cast<QDateEdit*>(watched);
        field->calendarWidget()->setLocale(QLocale(QLocale::Chinese, QLocale::China));
        field->removeEventFilter(this);
        deleteLater();
        return false;
    }
};

// A click on a part of the date (year, month, day) takes the whole part, so that what is typed next replaces it;
// otherwise the cursor sits inside a full part and every digit typed is refused.
class PartOnClick : public QObject {
public:
    PartOnClick(QDateEdit* field, QLineEdit* edit) : QObject(field), m_field(field) { edit->installEventFilter(this); }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::MouseButtonRelease &&
            static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton && !m_field->isReadOnly())
            m_field->setSelectedSection(m_field->currentSection());
        return false;
    }

private:
    QDateEdit* m_field;
};

// A date typed whole over the whole field (Ctrl+A, or the field entered with Tab, selects it all): the field itself
// takes only one part at a time, so the typed text is kept here, shown as typed, and taken as a date once it is
// complete (yyyy-MM-dd, with "-", "/" or "." between the parts, or eight digits), or when the clerk moves on. Every
// key typed counts, so text that is no date, a stray key before, inside or after a whole date included, beeps and
// leaves the field's date as it was before the typing.
class WholeDate : public QObject {
public:
    WholeDate(QDateEdit* field, QLineEdit* edit) : QObject(field), m_field(field), m_edit(edit) {
        field->installEventFilter(this);
        edit->installEventFilter(this);
        // A date set from elsewhere meanwhile ends the typing: the field shows that date.
        connect(field, &QDateEdit::dateChanged, this, [this] {
            if (m_typing && !m_setting) {
                m_typing = false;
                m_refused = false;
                m_edit->setValidator(m_validator);
            }
        });
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::KeyPress:
            return watched == m_field && key(static_cast<QKeyEvent*>(event));
        case QEvent::FocusOut:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
            if (m_typing)
                finish(true);
            return false;
        default:
            return false;
        }
    }

private:
    bool wholeSelected() const {
        return !m_edit->text().isEmpty() && m_edit->selectionStart() == 0 &&
               m_edit->selectedText().size() == m_edit->text().size();
    }

    static bool isSeparator(QChar c) { return c == QLatin1Char('-') || c == QLatin1Char('/') || c == QLatin1Char('.'); }

    bool key(QKeyEvent* e) {
        const QString t = e->text();
        const QChar c = t.size() == 1 ? t.at(0) : QChar();
        const bool plain = !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
        const bool printable = plain && c.isPrint();
        if (!m_typing) {
            if (!printable || m_field->isReadOnly() || !wholeSelected())
                return false;
            start();
        }
        if (m_refused) {
            // The rest of a refused text changes nothing; Backspace starts the date again, whole.
            if (printable)
                return true;
            finish(false);
            if (e->key() != Qt::Key_Backspace)
                return false;
            m_edit->selectAll();
            return true;
        }
        if (printable) {
            m_typed += c;
            // A key no date has there (a letter, a blank, a key more than a whole date) refuses the text at once.
            if (!(c.isDigit() || isSeparator(c)) || m_typed.size() > 10) {
                refuse();
                return true;
            }
            const QDate d = complete() ? typedDate() : QDate();
            if (complete() && !inRange(d)) {
                refuse();
                return true;
            }
            // Complete, the date is the field's at once and shown in its form; typing on may still refuse it.
            setDate(inRange(d) ? d : m_before);
            if (inRange(d))
                showDate();
            else
                show();
            return true;
        }
        if (e->key() == Qt::Key_Backspace) {
            m_typed.chop(1);
            setDate(m_before);
            show();
            return true;
        }
        if (e->key() == Qt::Key_Escape) {
            finish(false);
            return true;
        }
        // Any other key ends the typing and then does what it does (Enter, Tab, the arrows).
        finish(true);
        return false;
    }

    // While the text is typed the field neither checks nor reads it (its edit's signals are the field's reading of
    // it): it is taken whole at the end.
    void start() {
        m_typing = true;
        m_typed.clear();
        m_before = m_field->date();
        m_validator = m_edit->validator();
        m_edit->setValidator(nullptr);
    }

    void show() {
        const QSignalBlocker unread(m_edit);
        m_edit->setText(m_typed);
        m_edit->setCursorPosition(int(m_typed.size()));
    }

    // The date the typed text names; invalid when it names none.
    QDate typedDate() const {
        static const QRegularExpression parts(QStringLiteral("^(\\d{4})[-/.](\\d{1,2})[-/.](\\d{1,2})$"));
        static const QRegularExpression digits(QStringLiteral("^(\\d{4})(\\d{2})(\\d{2})$"));
        QRegularExpressionMatch m = parts.match(m_typed);
        if (!m.hasMatch())
            m = digits.match(m_typed);
        if (!m.hasMatch())
            return {};
        return QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    }

    // Nothing more can be typed into the date: yyyy-MM-dd whole, or eight digits.
    bool complete() const {
        return m_typed.size() == 10 ||
               (m_typed.size() == 8 && !std::any_of(m_typed.cbegin(), m_typed.cend(), isSeparator));
    }

    // Text that is no date: a beep and the date as it was before the typing; what is typed on, up to the next key
    // that is no text, is part of the refused text.
    void refuse() {
        dialogs::beep();
        m_refused = true;
        setDate(m_before);
        showDate();
    }

    void showDate() {
        const QSignalBlocker unread(m_edit);
        m_edit->setText(m_field->date().toString(m_field->displayFormat()));
        m_edit->setCursorPosition(int(m_edit->text().size()));
    }

    bool inRange(const QDate& d) const {
        return d.isValid() && d >= m_field->minimumDate() && d <= m_field->maximumDate();
    }

    void setDate(const QDate& d) {
        if (m_field->date() == d)
            return;
        m_setting = true;
        m_field->setDate(d);
        m_setting = false;
    }

    void finish(bool take) {
        m_typing = false;
        m_edit->setValidator(m_validator);
        // A refused text has had its beep.
        if (std::exchange(m_refused, false))
            take = false;
        const QDate d = take ? typedDate() : QDate();
        const bool taken = inRange(d);
        if (take && !taken)
            dialogs::beep();
        m_field->setDate(taken ? d : m_before);
        // The field shows its date again, as its own form writes it.
        m_edit->setText(m_field->date().toString(m_field->displayFormat()));
        m_edit->setCursorPosition(int(m_edit->text().size()));
    }

    QDateEdit* m_field;
    QLineEdit* m_edit;
    bool m_typing = false;
    bool m_setting = false; // the date being set from the typed text
    bool m_refused = false; // the text typed is no date, and the keys up to the next that is no text go with it
    QDate m_before;         // the field's date as the typing started
    QString m_typed;
    const QValidator* m_validator = nullptr;
};

} // namespace

QDateEdit* dateField(const QString& objectName, QWidget* parent, const QDate& date) {
    auto* field = new QDateEdit(parent);
    field->setObjectName(objectName);
    if (date.isValid())
        field->setDate(date);
    shapeDateField(field);
    return field;
}

void shapeDateField(QDateEdit* field) {
    field->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    field->setCalendarPopup(true);
    new ChineseCalendar(field);
    if (auto* edit = field->findChild<QLineEdit*>(QStringLiteral("qt_spinbox_lineedit"))) {
        new PartOnClick(field, edit);
        new WholeDate(field, edit);
    }
}

} // namespace widgets
