#pragma once
#include "platform/canvas/printcanvas.h"

#include <QHash>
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

// A field of a document's header block: its caption and the field of the document it shows.
struct HeaderField {
    QString caption;
    QString field;
    bool wide = false; // a line of its own (摘要)
};

// The header block of a document report: the document's header above its lines, as a clerk files it. The lines of
// one document share the key's value. A field comes from the document's row of the header table, where the block
// names one and the row has the field, else from the document's lines (their distinct values, joined by "、").
struct HeaderBlock {
    QString key;   // "djbh"
    QString table; // "入库信息表"; empty: the lines only
    QList<HeaderField> fields;
    bool isEmpty() const { return fields.isEmpty(); }
};

struct ReportDef {
    QString name;
    QString title;
    QString connection;
    bool landscape = false;
    bool period = false; // prints the period of 日期表
    HeaderBlock headerBlock;
    QList<ReportColumn> columns;
};

// The project file: JSON {"reports": [{name, title, connection, orientation, period, header: {key, table, fields:
// [{caption, field, wide}]}, columns: [{caption, field, width, kind, total}]}]}, the header block only for document
// reports. Nothing on a text that is not such a file (`error` says why).
std::optional<QList<ReportDef>> parseProject(const QByteArray& json, QString* error = nullptr);

// What a run reads besides its rows: the set's settings row and its period.
struct ReportHeader {
    QString company;      // 系统信息表.ksmc
    QString operatorName; // 系统信息表.yhmc
    QString amountMask;   // 系统信息表.xsdcd
    QString date1, date2; // 日期表
    bool hasPeriod() const;
};

// One document of a report with a header block: its header texts and its lines among the model's rows.
struct DocumentField {
    QString caption;
    QString value;
    bool wide = false;
};
struct ReportDocument {
    QList<DocumentField> fields;
    qsizetype firstRow = 0;
    qsizetype rowCount = 0;
    QStringList totals; // of its lines, as ReportModel::totals
};

struct ReportModel {
    ReportDef def;
    ReportHeader header;
    QList<QStringList> rows; // the printed texts, in the dataset's order
    QStringList totals;      // per column, empty where the column is not totalled; empty without totals
    QList<ReportDocument> documents; // with a header block: each document, in the order its lines come
    QString note; // printed in red under the last rows (a list changed since it was listed); empty: none
    canvas::Document document;
};

// A value as plain text: dates yyyy-MM-dd, numbers as plain numbers, NULL as nothing, text as it stands.
QString plainText(const QVariant& value);
bool isNumber(const QVariant& value);

// The printed text of a value: amounts in the set's format, quantities and unit prices as plain numbers, dates
// yyyy-MM-dd, NULL as nothing.
QString cellText(const QVariant& value, ReportColumn::Kind kind, const QString& mask);

// Builds the rows, totals and pages of a run. `headerRows` holds the header table's rows of the documents by their
// key's text (a report with a header block that names a table). `note`: the rows' note (sql::printNote).
ReportModel buildReport(const ReportDef& def, const ReportHeader& header, const QList<QSqlRecord>& records,
                        const QHash<QString, QSqlRecord>& headerRows = {}, const QString& note = {});

} // namespace reports
