// KORVEX's own start, against two plain Qt programs:
//   - the bare window, the least the same start must do: a splash of the same size painted as KORVEX paints its own
//     (gradient, title in the regular-script face, the small line in the sans CJK face) under the same wait cursor,
//     shown for the same one-second timer, then an empty main window maximized;
//   - the same-work hand (startup_samework, beside this program): the same splash, then the first screen KORVEX shows,
//     its main window's menu bar and panel under the account-set list read from the same system database.
// Each program is started as a process of its own, the three taking turns, each bound to the same processor (the
// fastest, see fastestProcessor), and timed from the start until it reports
//   - its first window shown (the splash painted), and
//   - its main window ready (it and the list over it painted, the event loop turning again), less the time it spent
//     waiting for the splash's timer with nothing else to do, which each program reports ("splash waited N ms"), so
//     that what remains is all the program's own work, what it does while the splash shows included.
// KORVEX and the same-work hand also report the rows their list showed; any start whose list differs ends the run with
// DIFFERENT and exit code 2, after the figures.
// Offscreen always, and also on the X server of DISPLAY when one is set (as under scripts/under-window-manager.sh).
//   startup_bench [--quick] [--platform offscreen|xcb] [--korvex PATH]   (PATH: another build's KORVEX)
// The run ends with lines per platform: RATIO startup_first_window_<platform> against the bare window (its splash is
// the same work) and RATIO startup_main_ready_samework_<platform> against the same-work hand, each project=<ms>
// baseline=<ms> ratio=<project/baseline>; before them, as a plain line, main_ready_against_bare_<platform>: KORVEX's
// main window ready against the bare window's, which does none of the work of the first screen, so it is no ratio
// against a hand.
#include "benchutil.h"
#include "startuphand.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QFont>
#include <QMainWindow>
#include <QPainter>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QSet>
#include <QTextStream>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <sched.h>

using namespace startuphand;

namespace {

QTextStream out(stdout);

// The hand's main window: reports on the turn after its first paint.
class Main : public QMainWindow {
protected:
    void paintEvent(QPaintEvent* e) override {
        QMainWindow::paintEvent(e);
        if (!m_painted) {
            m_painted = true;
            QTimer::singleShot(0, this, [] { report(kMainReady); });
        }
    }

private:
    bool m_painted = false;
};

int bareWindow(int argc, char** argv) {
    QApplication app(argc, argv);
    Splash splash;
    splash.show();
    Main main;
    QObject::connect(&splash.second, &QTimer::timeout, &main, [&] {
        report(qPrintable(QStringLiteral("%1 %2 ms").arg(kWaited).arg(splash.idle.nsecsElapsed() / 1e6, 0, 'f', 1)));
        splash.close();
        main.showMaximized();
    });
    return app.exec();
}

// The processor every start is bound to: of those this program may use, the one that runs a fixed loop fastest as the
// run begins. On this kind of virtual machine the host gives some processors a fraction of the time of the others, and
// which ones changes from minute to minute (two of eight ran the loop 2.7 times slower, a minute later four others);
// a start is slower in every step on such a processor, whichever program it is. Left to the system, each start lands
// on a processor at random, and fifteen starts of one program could meet slow processors twice as often as the other
// program's. Bound to one processor, the three programs' starts of one round meet it in the same state.
struct Processor {
    int number = -1;
    double loopMs = 0, slowestLoopMs = 0;
};

Processor fastestProcessor() {
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof allowed, &allowed) != 0)
        return {};
    Processor best;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
        if (!CPU_ISSET(cpu, &allowed))
            continue;
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(cpu, &one);
        if (sched_setaffinity(0, sizeof one, &one) != 0)
            continue;
        double fastest = 1e18;
        for (int turn = 0; turn < 3; ++turn) {
            QElapsedTimer t;
            t.start();
            volatile quint64 x = 0;
            for (quint64 i = 0; i < 20'000'000; ++i)
                x = x + i;
            fastest = std::min(fastest, t.nsecsElapsed() / 1e6);
        }
        if (best.number < 0 || fastest < best.loopMs)
            best = {cpu, fastest, std::max(best.slowestLoopMs, fastest)};
        else
            best.slowestLoopMs = std::max(best.slowestLoopMs, fastest);
    }
    sched_setaffinity(0, sizeof allowed, &allowed);
    return best;
}

struct Start {
    double firstWindow = -1, mainReady = -1; // ms from the start; negative when never reported
    double waited = -1;                      // ms the program says it waited for its splash's timer
    QString sets;                            // what its account-set list showed ("set list: ..."), if it has one
};

Start startOnce(const QString& program, const QStringList& args, const QString& platform, int processor) {
    QProcess p;
    if (processor >= 0)
        p.setChildProcessModifier([processor] {
            cpu_set_t one;
            CPU_ZERO(&one);
            CPU_SET(processor, &one);
            sched_setaffinity(0, sizeof one, &one);
        });
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", platform);
    env.insert("QT_LOGGING_RULES", "korvex.startup.debug=true");
    p.setProcessEnvironment(env);
    // The reports come on the error channel; merged, so that waiting for output sees them.
    p.setProcessChannelMode(QProcess::MergedChannels);
    QElapsedTimer t;
    t.start();
    p.start(program, args);
    Start s;
    QByteArray seen;
    while (s.mainReady < 0 && p.waitForReadyRead(10000)) {
        seen += p.readAll();
        const double ms = t.nsecsElapsed() / 1e6;
        if (s.firstWindow < 0 && seen.contains(kFirstWindow))
            s.firstWindow = ms;
        if (seen.contains(kMainReady))
            s.mainReady = ms;
    }
    static const QRegularExpression waited(QStringLiteral("%1 ([0-9.]+) ms").arg(kWaited));
    if (const QRegularExpressionMatch m = waited.match(QString::fromUtf8(seen)); m.hasMatch())
        s.waited = m.captured(1).toDouble();
    static const QRegularExpression sets(QStringLiteral("set list: ([^\n]*)"));
    if (const QRegularExpressionMatch m = sets.match(QString::fromUtf8(seen)); m.hasMatch())
        s.sets = m.captured(1);
    p.kill();
    p.waitForFinished(5000);
    return s;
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
    const QStringList args = app.arguments();
    const int runs = bench::quick(args) ? 3 : 15;
    const Processor processor = fastestProcessor();
    if (processor.number >= 0)
        out << QStringLiteral("every start bound to processor %1 (a fixed loop: %2 ms there, %3 ms on the slowest)\n")
                   .arg(processor.number)
                   .arg(processor.loopMs, 0, 'f', 1)
                   .arg(processor.slowestLoopMs, 0, 'f', 1);
    QStringList platforms{QStringLiteral("offscreen")};
    if (!qEnvironmentVariableIsEmpty("DISPLAY"))
        platforms << QStringLiteral("xcb");
    if (const qsizetype at = args.indexOf(QStringLiteral("--platform")); at > 0 && at + 1 < args.size())
        platforms = {args.at(at + 1)};
    QString korvex = QStringLiteral(PROGRAM_DIR "/KORVEX");
    if (const qsizetype at = args.indexOf(QStringLiteral("--korvex")); at > 0 && at + 1 < args.size())
        korvex = args.at(at + 1);
    const QString self = QCoreApplication::applicationFilePath();
    const QString samework = QCoreApplication::applicationDirPath() + QStringLiteral("/startup_samework");
    const QString systemDatabase = QFileInfo(korvex).absolutePath() + QStringLiteral("/data/KORVEX.mdb");
    enum Program { Korvex, Bare, SameWork };
    const char* const names[] = {"KORVEX", "the bare window", "the same-work hand"};
    QString againstBare, ratios, differences;
    for (const QString& platform : platforms) {
        QList<double> first[3], ready[3];
        QSet<QString> shown[3]; // what each start's account-set list showed
        for (int i = 0; i < runs; ++i) {
            // Taking turns at starting first, so that none always meets a warm or a cold cache.
            for (int k = 0; k < 3; ++k) {
                const auto program = Program((i + k) % 3);
                const Start s = program == Korvex ? startOnce(korvex, {}, platform, processor.number)
                                : program == Bare
                                    ? startOnce(self, {QStringLiteral("--bare-window")}, platform, processor.number)
                                    : startOnce(samework, {systemDatabase}, platform, processor.number);
                if (s.firstWindow < 0 || s.mainReady < 0 || s.waited < 0) {
                    out << "error: " << names[program] << " did not report "
                        << (s.firstWindow < 0 ? kFirstWindow
                            : s.mainReady < 0 ? kMainReady
                                              : "how long its splash waited")
                        << " on " << platform << "\n";
                    return 1;
                }
                first[program] << s.firstWindow;
                ready[program] << s.mainReady - s.waited;
                if (program != Bare)
                    shown[program].insert(s.sets);
            }
            out << QStringLiteral("%1 start %2: KORVEX first window %3 ms, main window ready %4 ms of its own work; "
                                  "bare window %5 ms, %6 ms; same-work hand %7 ms, %8 ms\n")
                       .arg(platform)
                       .arg(i + 1)
                       .arg(first[Korvex].last(), 0, 'f', 1)
                       .arg(ready[Korvex].last(), 0, 'f', 1)
                       .arg(first[Bare].last(), 0, 'f', 1)
                       .arg(ready[Bare].last(), 0, 'f', 1)
                       .arg(first[SameWork].last(), 0, 'f', 1)
                       .arg(ready[SameWork].last(), 0, 'f', 1);
            out.flush();
        }
        ratios += bench::ratioLine(QStringLiteral("startup_first_window_%1").arg(platform), median(first[Korvex]),
                                   median(first[Bare]));
        againstBare += QStringLiteral("main_ready_against_bare_%1 project=%2 bare=%3 (%4)\n")
                           .arg(platform)
                           .arg(median(ready[Korvex]), 0, 'f', 1)
                           .arg(median(ready[Bare]), 0, 'f', 1)
                           .arg(median(ready[Korvex]) / median(ready[Bare]), 0, 'f', 2);
        ratios += bench::ratioLine(QStringLiteral("startup_main_ready_samework_%1").arg(platform),
                                   median(ready[Korvex]), median(ready[SameWork]));
        // Every start of either shows the same sets as every other.
        if (shown[Korvex].size() != 1 || shown[Korvex] != shown[SameWork])
            differences += QStringLiteral("%1: KORVEX's account-set list showed \"%2\", the same-work hand's \"%3\"\n")
                               .arg(platform, QStringList(shown[Korvex].begin(), shown[Korvex].end()).join("\" / \""),
                                    QStringList(shown[SameWork].begin(), shown[SameWork].end()).join("\" / \""));
    }
    out << againstBare << ratios;
    if (!differences.isEmpty()) {
        out << "DIFFERENT\n" << differences;
        return 2;
    }
    return 0;
}
