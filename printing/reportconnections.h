#pragma once
#include <QList>
#include <QString>

// The report connections through which the reports read the data module's datasets: a report prints the rows
// its dataset holds when it runs.
namespace reports {

struct ReportConnection {
    QString name;    // "RvDataSethp"
    QString dataset; // "ADOhp"
};

const QList<ReportConnection>& reportConnections();
// The dataset behind a connection; empty for an unknown name.
QString datasetOf(const QString& connection);

} // namespace reports
