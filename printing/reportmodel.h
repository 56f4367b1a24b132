#pragma once
#include "platform/canvas/printcanvas.h"

#include <QList>
#include <QSqlRecord>
#include <QString>
#include <QStringList>
#include <optional>

// The named reports of the project file and the model one run of a report makes: its rows as printed texts and
// the pages drawn from them.
namespace reports {

struct ReportColumn {
    // Price: a unit price, printed as the set holds it (the amount format would round 1.111 to 1.11).
    enum Kind { Text, Quantity, Amount, Price };
    QString caption;
    QString field;
    double width = 1; // inches
    Kind kind = Text;
    bool total = false;
};

struct ReportDef {
    QString name;
    QString title;
    QString connection;
    bool landscape = false;
    bool period = false; // prints the period of 日期表
    QList<ReportColumn> columns;
};

// The project file: JSON {"reports": [{name, title, connection, orientation, period, columns: [{caption, field,
// width, kind, total}]}]}. Nothing on a text that is not such a file (`error` says why).
std::optional<QList<ReportDef>> parseProject(const QByteArray& json, QString* error = nullptr);

// What a run reads besides its rows: the set's settings row and its period.
struct ReportHeader {
    QString company;      // 系统信息表.ksmc
    QString operatorName; // 系统信息表.yhmc
    QString amountMask;   // 系统信息表.xsdcd
    QString date1, date2; // 日期表
    bool hasPeriod() const;
};

struct ReportModel {
    ReportDef def;
    ReportHeader header;
    QList<QStringList> rows; // the printed texts, in the dataset's order
    QStringList totals;      // per column, empty where the column is not totalled; empty without totals
    canvas::Document document;
};

// A value as plain text: dates yyyy-MM-dd, numbers as plain numbers, NULL as nothing, text as it stands.
QString plainText(const QVariant& value);
bool isNumber(const QVariant& value);

// The printed text of a value: amounts in the set's format, quantities and unit prices as plain numbers, dates
// yyyy-MM-dd, NULL as nothing.
QString cellText(const QVariant& value, ReportColumn::Kind kind, const QString& mask);

// Builds the rows, totals and pages of a run.
ReportModel buildReport(const ReportDef& def, const ReportHeader& header, const QList<QSqlRecord>& records);

} // namespace reports
