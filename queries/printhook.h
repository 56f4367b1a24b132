#pragma once
#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

// The one road from a query window's 打印&P menu to the printing side: the standard report by name over a
// dataset, and the staging of the dataset's rows for the print manager. The report engine and the staging install
// their runners at start-up; tests install recorders.
namespace queries {

struct PrintJob {
    QString report;        // standard report ("rerkcx")
    QString stagingKey;    // print key of 打印初始表 ("rkcx")
    QString stagingAction; // handler of the staging window Tform_dyty ("ActrkcxExecute")
    QString dataset;       // data-module dataset holding the rows to print
    QStringList totals;    // amount total(s) of the total row, plain numbers
    QWidget* window = nullptr;
};

using PrintRunner = std::function<void(const PrintJob&)>;

// An empty function restores the default: the standard report runs nothing until the report engine is there;
// the staging runs the staging window's action by name and starts the print manager.
void setStandardReportRunner(PrintRunner runner);
void setStagingRunner(PrintRunner runner);

void runStandardReport(const PrintJob& job);
void runStaging(const PrintJob& job);

} // namespace queries
