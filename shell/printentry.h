#pragma once
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class QToolButton;
class QWidget;

// The print commands every list, document and query window offers on its 打印&P button: the hint on the face,
// the operator stamp when the menu opens, 标准报表 (a named report of KORVEX.rav over the window's rows) and
// 报表设置 (the rows staged into 打印内容表, then the print manager). The printing module installs the engine.
namespace printentry {

// Which pair of no-rows texts a window shows.
enum class Rows {
    Query,       // document-list, line, stock, zero-stock, alert and goods-flow queries
    DocumentIn,  // goods-in, loss and stocktake documents
    DocumentOut, // goods-out and transfer documents
    MasterList,  // goods and partner lists
};
QString noRowsForReport(Rows rows);  // 标准报表
QString noRowsForStaging(Rows rows); // 报表设置
QString faceHint();                  // the text under "打印提示"
QString standardModeStatus();        // "按标准模式打印报表": goods and partner lists after 标准报表
QString designModeStatus();          // "启用报表设计模式": goods and partner lists after 报表设置
QString printedStatus();             // "打印记录": employee list after its report

// What a window prints.
struct Job {
    QString report;     // named report of KORVEX.rav ("rehprk"); empty: the window has none
    QString staging;    // staging action of Tform_dyty ("ActhprkExecute"); empty: none
    QString dataset;    // the data module's dataset holding the rows ("ADOhprk")
    QStringList values; // what the staging takes from the window: the document number, the list's total text,
                        // or the stocktake's three total texts
    Rows rows = Rows::Query;
};

// The hint on the button's face: a beep and the box titled "打印提示".
void showFaceHint(QWidget* window);
// Writes the operator into the set's 系统信息表; a failure is logged and the print goes on.
void stampOperator();
// Rows in the job's dataset (all of them fetched).
int rowCount(const QString& dataset);

// 标准报表: no rows gives the no-rows text; else the stamp, the project file of the program folder and the report.
bool runStandardReport(QWidget* window, const Job& job);
// 报表设置: no rows gives the no-rows text; else the stamp, the staging in one transaction (a failure shows the
// database's message and starts nothing) and the start of the print manager. True when it was started.
bool runReportSettings(QWidget* window, const Job& job);
// The summaries' 打印&P: the stamp, their own grid's rows (first row the captions) staged in one transaction, and
// the start of the print manager; a failure shows the database's message and starts nothing.
bool runGridStaging(QWidget* window, const QList<QStringList>& rows);
// A named report at once, without the row test (employee list, initial-stock and price-adjustment queries).
void executeReport(QWidget* window, const QString& projectFile, const QString& report);
// KORVEX.rav in the program folder.
QString projectFile();

// One call wires a window's 打印&P button: the face shows the hint, opening the menu stamps the operator and
// runs `onPopup` (the query windows write 日期表 there), 标准报表 and 报表设置 run the job the window gives.
void attach(QToolButton* button, QWidget* window, std::function<Job()> job, std::function<void()> onPopup = {});

// The engine behind the commands.
struct Engine {
    std::function<void(QWidget* window, const QString& projectFile, const QString& report)> execute;
    // Throws sql::Error; nothing of the run stays when it does.
    std::function<void(const QString& action, const QStringList& values)> stage;
    std::function<void(const QList<QStringList>& rows)> stageRows; // throws sql::Error
};
void install(Engine engine);
bool installed();

} // namespace printentry
