// KORVEX from start to its main window: the program started offscreen, timed until it reports the main window
// shown (its start-up log category), against the bar of 1.3 s that includes the splash's one second.
//   startup_bench [--quick]
#include "benchutil.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTextStream>
#include <algorithm>

namespace {

QTextStream out(stdout);

// Milliseconds from starting the program to its report, or a negative number when it never came.
double startOnce() {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("QT_LOGGING_RULES", "korvex.startup.debug=true");
    p.setProcessEnvironment(env);
    // The report comes on the error channel; merged, so that waiting for output sees it.
    p.setProcessChannelMode(QProcess::MergedChannels);
    QElapsedTimer t;
    t.start();
    p.start(QStringLiteral(PROGRAM_DIR "/KORVEX"), {});
    double ms = -1;
    QByteArray seen;
    while (p.waitForReadyRead(10000)) {
        seen += p.readAll();
        if (seen.contains("main window shown")) {
            ms = t.nsecsElapsed() / 1e6;
            break;
        }
    }
    p.kill();
    p.waitForFinished(5000);
    return ms;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int runs = bench::quick(app.arguments()) ? 3 : 7;
    QList<double> times;
    for (int i = 0; i < runs; ++i) {
        const double ms = startOnce();
        if (ms < 0) {
            out << "error: KORVEX never reported its main window\n";
            return 1;
        }
        times << ms;
        out << QStringLiteral("start %1: %2 ms\n").arg(i + 1).arg(ms, 0, 'f', 1);
        out.flush();
    }
    std::sort(times.begin(), times.end());
    const double median = times.at(times.size() / 2);
    out << bench::ratioLine("startup", median, 1300);
    return 0;
}
