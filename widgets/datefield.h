#pragma once
#include <QDate>
#include <QString>

class QDateEdit;
class QWidget;

// The date field of every window: yyyy-MM-dd with a calendar pop-up whose month and day names are Chinese
// whatever the machine's locale.
namespace widgets {

// A new field named as the documents name it ("DateTimePicker1"); it holds `date`, or the field's default
// (2000-01-01) when none is given.
QDateEdit* dateField(const QString& objectName, QWidget* parent, const QDate& date = {});
// Gives a field made elsewhere the same form and pop-up.
void shapeDateField(QDateEdit* field);

} // namespace widgets
