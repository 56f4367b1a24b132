/*
 * Runs the shared print commands through one process-wide Engine, which starts empty and is filled
 * by install. Both menu commands first test the job's dataset for rows, fetching all of them. When
 * there are none they show a no-rows text picked by the window's Rows kind. 标准报表 then stamps the
 * operator and asks the engine to run the named report. 报表设置 stamps, stages and starts the print
 * manager. An engine function that is not set skips only its own step.
 */
#include "printentry.h"

#include "accountsets.h"
#include "datamodule.h"
#include "loginstate.h"
#include "messages.h"

#include "common/paths.h"
#include "common/sql.h"
#include "platform/application.h"
#include "platform/dialogs.h"
#include "platform/launcher.h"

#include <QAction>
#include <QDir>
#include <QMenu>
#include <QToolButton>

namespace printentry {

namespace {

// Function-local static, so it exists from first use and install replaces it as a whole.
Engine& engine() {
    static Engine e;
    return e;
}

bool hasRows(QWidget* window, const Job& job, const QString& noRows) {
    if (rowCount(job.dataset) > 0)
        return true;
    dialogs::beep();
    dialogs::information(window, noRows);
    return false;
}

} // namespace

QString noRowsForReport(Rows rows) {
    switch (rows) {
    case Rows::DocumentIn:
    case Rows::DocumentOut:
        return msg::nothingToPrintOrUnsaved();
    case Rows::Query:
    case Rows::MasterList:
        break;
    }
    return msg::nothingToPrint();
}

// Differs from the report mapping. DocumentIn falls through with Query to msg::nothingToStage,
// only DocumentOut keeps the unsaved-document text, and MasterList keeps the plain
// nothing-to-print text.
QString noRowsForStaging(Rows rows) {
    switch (rows) {
    case Rows::DocumentOut:
        return msg::nothingToPrintOrUnsaved();
    case Rows::MasterList:
        return msg::nothingToPrint();
    case Rows::Query:
    case Rows::DocumentIn:
        break;
    }
    return msg::nothingToStage();
}

QString faceHint() {
    return msg::printHint();
}

QString standardModeStatus() {
    return QStringLiteral("按标准模式打印报表");
}

QString designModeStatus() {
    return QStringLiteral("启用报表设计模式");
}

QString printedStatus() {
    return QStringLiteral("打印记录");
}

void showFaceHint(QWidget* window) {
    dialogs::beep();
    dialogs::information(window, faceHint(), QStringLiteral("打印提示"));
}

void stampOperator() {
    Tform_data* data = Tform_data::current();
    // With no data module or no open connection there is no stamp and no error, and the print
    // carries on.
    if (!data || !data->isConnected())
        return;
    login::stampOperator(data->conn(), LoginState::instance().operatorName());
}

int rowCount(const QString& dataset) {
    Tform_data* data = Tform_data::current();
    sql::ListModel* model = data ? data->dataset(dataset) : nullptr;
    if (!model)
        return 0;
    // Rows load in batches, so rowCount before fetching everything could report only the rows
    // loaded so far.
    while (model->canFetchMore())
        model->fetchMore();
    return model->rowCount();
}

QString projectFile() {
    return QDir(paths::programFolder()).filePath(QStringLiteral("KORVEX.rav"));
}

void executeReport(QWidget* window, const QString& file, const QString& report) {
    if (engine().execute)
        engine().execute(window, file, report);
}

// Returns true once rows exist, even when no engine is installed and the report is silently
// skipped.
bool runStandardReport(QWidget* window, const Job& job) {
    if (!hasRows(window, job, noRowsForReport(job.rows)))
        return false;
    stampOperator();
    executeReport(window, projectFile(), job.report);
    return true;
}

namespace {
// The stamp, a staging step and the start of the print manager, which a failed staging does not reach.
bool stageAndLaunch(const std::function<void()>& staging) {
    // The stamp is written before staging, so it stays even when the staging throws.
    stampOperator();
    if (staging) {
        try {
            staging();
        } catch (const sql::Error& e) {
            platform::Application::reportError(e.text());
            return false;
        }
    }
    launcher::PrintManagerLauncher::launch();
    return true;
}
} // namespace

bool runReportSettings(QWidget* window, const Job& job) {
    if (!hasRows(window, job, noRowsForStaging(job.rows)))
        return false;
    if (!engine().stage)
        return stageAndLaunch({});
    // Capturing job by reference holds because the lambda runs only within this call.
    return stageAndLaunch([&job] { engine().stage(job.staging, job.values); });
}

// There is no row test here: the caller's grid rows, captions first, go straight to staging.
bool runGridStaging(QWidget*, const QList<QStringList>& rows) {
    if (!engine().stageRows)
        return stageAndLaunch({});
    return stageAndLaunch([&rows] { engine().stageRows(rows); });
}

void attach(QToolButton* button, QWidget* window, std::function<Job()> job, std::function<void()> onPopup) {
    // An existing menu, and actions found by their caption, are reused, so a button that already
    // has these items gets no duplicate entries.
    QMenu* menu = button->menu();
    if (!menu) {
        menu = new QMenu(button);
        button->setMenu(menu);
    }
    button->setPopupMode(QToolButton::MenuButtonPopup);
    QAction* report = nullptr;
    QAction* settings = nullptr;
    for (QAction* a : menu->actions()) {
        if (a->text() == QLatin1String("标准报表"))
            report = a;
        else if (a->text() == QLatin1String("报表设置"))
            settings = a;
    }
    if (!report)
        report = menu->addAction(QStringLiteral("标准报表"));
    if (!settings)
        settings = menu->addAction(QStringLiteral("报表设置"));
    QObject::connect(button, &QToolButton::clicked, window, [window] { showFaceHint(window); });
    QObject::connect(menu, &QMenu::aboutToShow, window, [onPopup] {
        stampOperator();
        if (onPopup)
            onPopup();
    });
    // job() is called when the command is chosen, so the window's current document number and
    // totals are read then, not when the button was wired.
    QObject::connect(report, &QAction::triggered, window, [window, job] { runStandardReport(window, job()); });
    QObject::connect(settings, &QAction::triggered, window, [window, job] { runReportSettings(window, job()); });
}

void install(Engine e) {
    engine() = std::move(e);
}

bool installed() {
    // Only execute counts: an engine with stage but no execute reports not installed.
    return bool(engine().execute);
}

} // namespace printentry
