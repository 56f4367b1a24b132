#pragma once
#include <QSqlDatabase>
#include <QString>

// The print period in 日期表 that the reports and the print manager read: one row, edited in place.
class PeriodStamp {
public:
    // The text written for both dates when a print has no period.
    static QString noPeriod() { return QStringLiteral("0000-00-00"); }
    // Writes the two dates into the row, inserting it when the table is empty. Throws sql::Error.
    static void write(const QSqlDatabase& set, const QString& date1, const QString& date2);
    static void clear(const QSqlDatabase& set) { write(set, noPeriod(), noPeriod()); }
};
