/*
 * Keeps one replaceable runner per print path in function-local statics, created on first use and
 * swapped by the set calls. A standard report does nothing until a runner is set. Staging without
 * a runner runs the staging window's named handler, then starts the print manager.
 */
#include "printhook.h"

#include "masterdata/listwindow.h"
#include "widgets/windowregistry.h"

#include "platform/launcher.h"

namespace queries {

namespace {
PrintRunner& standardRunner() {
    static PrintRunner r;
    return r;
}
PrintRunner& stagingRunner() {
    static PrintRunner r;
    return r;
}
} // namespace

void setStandardReportRunner(PrintRunner runner) {
    standardRunner() = std::move(runner);
}

void setStagingRunner(PrintRunner runner) {
    stagingRunner() = std::move(runner);
}

void runStandardReport(const PrintJob& job) {
    if (standardRunner())
        standardRunner()(job);
}

void runStaging(const PrintJob& job) {
    if (stagingRunner()) {
        stagingRunner()(job);
        return;
    }
    // The fallback runs the handler named by the job's stagingAction on the registered Tform_dyty
    // form before launching the print manager, so the rows are staged before the manager starts.
    runHandler(forms::object(QStringLiteral("Tform_dyty")), job.stagingAction);
    launcher::PrintManagerLauncher::launch();
}

} // namespace queries
