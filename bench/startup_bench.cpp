// KORVEX from start to its main window, against a bare Qt program that does the least the same start must: a
// splash shown for the same one-second timer, then an empty main window maximized. Each is started offscreen and
// timed until it reports its main window shown, the two alternating.
//   startup_bench [--quick]
#include "benchutil.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMainWindow>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTextStream>
#include <QTimer>
#include <algorithm>
#include <cstdio>

namespace {

QTextStream out(stdout);

const char* const kShown = "main window shown";

// The hand: a splash widget until its one-shot second is up, then the main window.
int bareWindow(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget splash(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint);
    splash.setFixedSize(407, 274);
    splash.show();
    QMainWindow main;
    QTimer::singleShot(1000, &main, [&] {
        splash.close();
        QTimer::singleShot(0, &main, [] {
            std::fprintf(stderr, "%s\n", kShown);
            std::fflush(stderr);
        });
        main.showMaximized();
    });
    return app.exec();
}

// Milliseconds from starting the program to its report, or a negative number when it never came.
double startOnce(const QString& program, const QStringList& args) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("QT_LOGGING_RULES", "korvex.startup.debug=true");
    p.setProcessEnvironment(env);
    // The report comes on the error channel; merged, so that waiting for output sees it.
    p.setProcessChannelMode(QProcess::MergedChannels);
    QElapsedTimer t;
    t.start();
    p.start(program, args);
    double ms = -1;
    QByteArray seen;
    while (p.waitForReadyRead(10000)) {
        seen += p.readAll();
        if (seen.contains(kShown)) {
            ms = t.nsecsElapsed() / 1e6;
            break;
        }
    }
    p.kill();
    p.waitForFinished(5000);
    return ms;
}

double median(QList<double> times) {
    std::sort(times.begin(), times.end());
    return times.at(times.size() / 2);
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 2 && qstrcmp(argv[1], "--bare-window") == 0)
        return bareWindow(argc, argv);
    QCoreApplication app(argc, argv);
    const int runs = bench::quick(app.arguments()) ? 3 : 7;
    const QString korvex = QStringLiteral(PROGRAM_DIR "/KORVEX");
    const QString self = QCoreApplication::applicationFilePath();
    QList<double> project, hand;
    for (int i = 0; i < runs; ++i) {
        // Alternating which starts first, so that neither always meets a warm or a cold cache.
        for (const bool ours : {i % 2 == 0, i % 2 != 0}) {
            const double ms = ours ? startOnce(korvex, {}) : startOnce(self, {QStringLiteral("--bare-window")});
            if (ms < 0) {
                out << (ours ? "error: KORVEX never reported its main window\n"
                             : "error: the bare window never reported itself\n");
                return 1;
            }
            (ours ? project : hand) << ms;
        }
        out << QStringLiteral("start %1: KORVEX %2 ms, bare window %3 ms\n")
                   .arg(i + 1)
                   .arg(project.last(), 0, 'f', 1)
                   .arg(hand.last(), 0, 'f', 1);
        out.flush();
    }
    out << bench::ratioLine("startup", median(project), median(hand));
    return 0;
}
