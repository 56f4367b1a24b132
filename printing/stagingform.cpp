/*
 * Puts printing behind the program's print commands. Constructing Tform_dyty installs a
 * print-entry engine and three query-window runners, all served by one report project, RvKORVEX,
 * and by PrintStaging objects made fresh over the data module's current connection and datasets.
 * Staging actions run by name through stage, which turns an unknown name into an sql::Error.
 */
#include "stagingform.h"

#include "common/sql.h"
#include "platform/application.h"
#include "platform/launcher.h"
#include "queries/printhook.h"
#include "queries/stockprint.h"
#include "shell/datamodule.h"
#include "shell/printentry.h"

namespace {

// Without a current data module there is no dataset, and a report prints nothing.
QAbstractItemModel* datasetNamed(const QString& name) {
    Tform_data* data = Tform_data::current();
    return data ? data->dataset(name) : nullptr;
}

// Without a data module the caller gets a default QSqlDatabase.
QSqlDatabase openSet() {
    Tform_data* data = Tform_data::current();
    return data ? data->conn() : QSqlDatabase();
}

} // namespace

reports::ReportProject& RvKORVEX() {
    // One project for the whole program, made on first call; its project file is set again before
    // each run.
    static reports::ReportProject project({openSet, datasetNamed});
    return project;
}

Tform_dyty::Tform_dyty(QObject* parent) : QObject(parent) {
    setObjectName(QStringLiteral("form_dyty"));
    printentry::Engine engine;
    engine.execute = [](QWidget* window, const QString& projectFile, const QString& report) {
        // The path is set just before execute, which reads the file afresh on every run.
        RvKORVEX().setProjectFile(projectFile);
        RvKORVEX().execute(report, window);
    };
    engine.stage = &Tform_dyty::stage;
    engine.stageRows = [](const QList<QStringList>& rows) { staging().stageRows(rows); };
    printentry::install(engine);

    // The query windows' hook: they have tested the rows and stamped the operator (and the period) already.
    queries::setStandardReportRunner([](const queries::PrintJob& job) {
        printentry::executeReport(job.window, printentry::projectFile(), job.report);
    });
    // The stock summary's own grid.
    queries::setRowsStagingRunner([](const QList<QStringList>& rows) { staging().stageRows(rows); });
    // A failed staging reports its error and skips the print manager; only a staging that succeeds
    // launches it.
    queries::setStagingRunner([](const queries::PrintJob& job) {
        try {
            stage(job.stagingAction, job.totals);
        } catch (const sql::Error& e) {
            platform::Application::reportError(e.text());
            return;
        }
        launcher::PrintManagerLauncher::launch();
    });
}

PrintStaging Tform_dyty::staging() {
    // A new PrintStaging on each call, so it always sees the connection current at that moment.
    return PrintStaging(openSet(), datasetNamed);
}

void Tform_dyty::stage(const QString& action, const QStringList& values) {
    // An empty action is a no-op, not an error.
    if (action.isEmpty())
        return;
    if (!staging().run(action, values))
        throw sql::Error(QStringLiteral("unknown staging action: ") + action);
}
