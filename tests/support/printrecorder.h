#pragma once
#include "platform/canvas/output.h"
#include "printing/reportproject.h"

#include "common/paths.h"

#include <QDir>
#include <QFile>
#include <QString>

namespace testsupport {

// While it lives, reports go to the canvas's recorder instead of a dialog, and the program folder holds the
// report project of the source tree.
class PrintRecorder {
public:
    explicit PrintRecorder(bool copyProject = true) {
        if (copyProject) {
            const QString target = QDir(paths::programFolder()).filePath(QStringLiteral("KORVEX.rav"));
            QFile::remove(target);
            QFile::copy(QStringLiteral(PROJECT_SOURCE_DIR "/printing/reports/KORVEX.rav"), target);
        }
        canvas::OutputMode m;
        m.mode = canvas::Mode::Recorder;
        canvas::setOutputMode(m);
        canvas::clearRecorded();
        reports::clearRecordedRuns();
    }
    ~PrintRecorder() {
        canvas::setOutputMode({});
        canvas::clearRecorded();
        reports::clearRecordedRuns();
    }
    PrintRecorder(const PrintRecorder&) = delete;
    PrintRecorder& operator=(const PrintRecorder&) = delete;

    const QList<reports::ReportRun>& runs() const { return reports::recordedRuns(); }
};

} // namespace testsupport
