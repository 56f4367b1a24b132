#include "datefield.h"

#include <QCalendarWidget>
#include <QDateEdit>
#include <QEvent>
#include <QLineEdit>
#include <QLocale>
#include <QMouseEvent>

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
    if (auto* edit = field->findChild<QLineEdit*>(QStringLiteral("qt_spinbox_lineedit")))
        new PartOnClick(field, edit);
}

} // namespace widgets
