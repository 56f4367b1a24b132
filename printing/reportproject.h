#pragma once
#include "reportmodel.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <functional>

class QAbstractItemModel;
class QWidget;

// RvKORVEX: the report project. It is given its project file, then runs a named report of it over the dataset
// its report connection names, with the set's settings row and period read afresh, and sends the pages to the
// canvas's destination.
namespace reports {

// Where a run reads: the set's connection and the data module's datasets by name.
struct ReportData {
    std::function<QSqlDatabase()> connection;
    std::function<QAbstractItemModel*(const QString& dataset)> dataset; // its fields as sql::recordOf names them
};

// One run as the recorder keeps it (while the canvas's output mode is Recorder).
struct ReportRun {
    QString projectFile;
    QString report;
    int rowsRead = 0;
    ReportHeader header; // 系统信息表 and 日期表 as read
    ReportModel model;
};
const QList<ReportRun>& recordedRuns();
void clearRecordedRuns();

class ReportProject {
public:
    explicit ReportProject(ReportData data);

    void setProjectFile(const QString& path) { m_projectFile = path; }
    QString projectFile() const { return m_projectFile; }

    // Runs the named report. A name the project lacks prints nothing and says nothing; a project file that is
    // missing or cannot be read shows one box naming it and prints nothing. True when pages went out.
    bool execute(const QString& name, QWidget* parent = nullptr);

    // The set's settings row and period as a run reads them.
    static ReportHeader readHeader(const QSqlDatabase& db);
    // The header table's rows of the documents whose lines a run prints, by their key's text; none when the block
    // names no table of the account set.
    static QHash<QString, QSqlRecord> readHeaderRows(const QSqlDatabase& db, const HeaderBlock& block,
                                                     const QList<QSqlRecord>& lines);

private:
    ReportData m_data;
    QString m_projectFile;
};

} // namespace reports
