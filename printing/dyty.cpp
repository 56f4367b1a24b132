/*
 * Connects the print entry to one shared report project and to print staging; both read the
 * connection and named datasets from the current data module, or get an empty database and a null
 * dataset when there is none.
 */
#include "dyty.h"

#include "common/sql.h"
#include "shell/datamodule.h"
#include "shell/printentry.h"

#include <QSqlQueryModel>

namespace {

QSqlQueryModel* datasetNamed(const QString& name) {
    Tform_data* data = Tform_data::current();
    return data ? data->dataset(name) : nullptr;
}

QSqlDatabase openSet() {
    Tform_data* data = Tform_data::current();
    return data ? data->conn() : QSqlDatabase();
}

} // namespace

reports::ReportProject& RvKORVEX() {
    static reports::ReportProject project({openSet, datasetNamed});
    return project;
}

Tform_dyty::Tform_dyty(QObject* parent) : QObject(parent) {
    setObjectName(QStringLiteral("form_dyty"));
    printentry::Engine engine;
    // The project file is set before each execute, so every run uses the file passed with that
    // call.
    engine.execute = [](QWidget* window, const QString& projectFile, const QString& report) {
        RvKORVEX().setProjectFile(projectFile);
        RvKORVEX().execute(report, window);
    };
    engine.stage = &Tform_dyty::stage;
    printentry::install(engine);
}

PrintStaging Tform_dyty::staging() {
    return PrintStaging(openSet(), datasetNamed);
}

// An empty action does nothing; an action that staging does not run throws sql::Error naming it.
void Tform_dyty::stage(const QString& action, const QStringList& values) {
    if (action.isEmpty())
        return;
    if (!staging().run(action, values))
        throw sql::Error(QStringLiteral("unknown staging action: ") + action);
}
