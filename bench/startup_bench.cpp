// KORVEX's own start, against a bare Qt program that does the least the same start must: a splash of the same size
// painted as KORVEX paints its own (gradient, title in the regular-script face, the small line in the sans CJK face),
// shown for the same one-second timer, then an empty main window maximized. Each program is started as a process of
// its own, the two alternating, and timed from the start until it reports
//   - its first window shown (the splash painted), and
//   - its main window ready (painted, the event loop turning again), less the time it spent waiting for the splash's
//     timer with nothing else to do, which each program reports ("splash waited N ms"), so that what remains is all
//     the program's own work, what it does while the splash shows included.
// Offscreen always, and also on the X server of DISPLAY when one is set (as under scripts/under-window-manager.sh).
//   startup_bench [--quick] [--platform offscreen|xcb] [--korvex PATH]   (PATH: another build's KORVEX)
// The run ends with one line per measure and platform: RATIO startup_first_window_<platform> and
// startup_main_ready_<platform> project=<ms> baseline=<ms> ratio=<project/baseline>.
#include "benchutil.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFont>
#include <QMainWindow>
#include <QPainter>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTextStream>
#include <QTimer>
#include <algorithm>
#include <cstdio>

namespace {

QTextStream out(stdout);

const char* const kFirstWindow = "first window shown";
const char* const kMainReady = "main window ready";
const char* const kWaited = "splash waited";

void report(const char* what) {
    std::fprintf(stderr, "%s\n", what);
    std::fflush(stderr);
}

// The hand's splash: KORVEX's picture, its faces asked by name; reports once its first paint is on the screen.
class Splash : public QWidget {
public:
    Splash() : QWidget(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint) { setFixedSize(407, 274); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        QLinearGradient g(0, 0, 0, height());
        g.setColorAt(0, QColor(0x1d, 0x4f, 0x91));
        g.setColorAt(1, QColor(0x8f, 0xb8, 0xe8));
        p.fillRect(rect(), g);
        QFont title;
        title.setFamilies({QStringLiteral("AR PL UKai CN"), QStringLiteral("Noto Serif CJK SC")});
        title.setPixelSize(19);
        title.setBold(true);
        p.setFont(title);
        const QRect titleRect(0, 90, width(), 40);
        p.setPen(Qt::black);
        p.drawText(titleRect.translated(0, 1), Qt::AlignCenter, QStringLiteral("VordaKorvex3000标准版"));
        p.setPen(Qt::white);
        p.drawText(titleRect, Qt::AlignCenter, QStringLiteral("VordaKorvex3000标准版"));
        QFont small;
        small.setFamilies({QStringLiteral("Noto Sans CJK SC")});
        small.setPixelSize(12);
        p.setFont(small);
        p.drawText(rect().adjusted(0, 0, -16, -12), Qt::AlignRight | Qt::AlignBottom,
                   QStringLiteral("启动中........."));
        if (!m_painted) {
            m_painted = true;
            QTimer::singleShot(0, this, [this] {
                report(kFirstWindow);
                idle.start();
            });
        }
    }

public:
    QElapsedTimer idle; // from the first window on, nothing is left to do but wait for the second

private:
    bool m_painted = false;
};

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
    // The splash's second counts from its making, as KORVEX's does.
    QTimer second;
    second.setSingleShot(true);
    second.setTimerType(Qt::PreciseTimer);
    second.start(1000);
    splash.show();
    Main main;
    QObject::connect(&second, &QTimer::timeout, &main, [&] {
        report(qPrintable(QStringLiteral("%1 %2 ms").arg(kWaited).arg(splash.idle.nsecsElapsed() / 1e6, 0, 'f', 1)));
        splash.close();
        main.showMaximized();
    });
    return app.exec();
}

struct Start {
    double firstWindow = -1, mainReady = -1; // ms from the start; negative when never reported
    double waited = -1;                      // ms the program says it waited for its splash's timer
};

Start startOnce(const QString& program, const QStringList& args, const QString& platform) {
    QProcess p;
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
    QStringList platforms{QStringLiteral("offscreen")};
    if (!qEnvironmentVariableIsEmpty("DISPLAY"))
        platforms << QStringLiteral("xcb");
    if (const qsizetype at = args.indexOf(QStringLiteral("--platform")); at > 0 && at + 1 < args.size())
        platforms = {args.at(at + 1)};
    QString korvex = QStringLiteral(PROGRAM_DIR "/KORVEX");
    if (const qsizetype at = args.indexOf(QStringLiteral("--korvex")); at > 0 && at + 1 < args.size())
        korvex = args.at(at + 1);
    const QString self = QCoreApplication::applicationFilePath();
    QString ratios;
    for (const QString& platform : platforms) {
        QList<double> first[2], ready[2]; // [0] KORVEX, [1] the bare window
        for (int i = 0; i < runs; ++i) {
            // Alternating which starts first, so that neither always meets a warm or a cold cache.
            for (const bool ours : {i % 2 == 0, i % 2 != 0}) {
                const Start s = ours ? startOnce(korvex, {}, platform)
                                     : startOnce(self, {QStringLiteral("--bare-window")}, platform);
                if (s.firstWindow < 0 || s.mainReady < 0 || s.waited < 0) {
                    out << (ours ? "error: KORVEX" : "error: the bare window") << " did not report "
                        << (s.firstWindow < 0 ? kFirstWindow
                            : s.mainReady < 0 ? kMainReady
                                              : "how long its splash waited")
                        << " on " << platform << "\n";
                    return 1;
                }
                first[ours ? 0 : 1] << s.firstWindow;
                ready[ours ? 0 : 1] << s.mainReady - s.waited;
            }
            out << QStringLiteral("%1 start %2: KORVEX first window %3 ms, main window ready %4 ms of its own work; "
                                  "bare window %5 ms, %6 ms\n")
                       .arg(platform)
                       .arg(i + 1)
                       .arg(first[0].last(), 0, 'f', 1)
                       .arg(ready[0].last(), 0, 'f', 1)
                       .arg(first[1].last(), 0, 'f', 1)
                       .arg(ready[1].last(), 0, 'f', 1);
            out.flush();
        }
        ratios += bench::ratioLine(QStringLiteral("startup_first_window_%1").arg(platform), median(first[0]),
                                   median(first[1]));
        ratios +=
            bench::ratioLine(QStringLiteral("startup_main_ready_%1").arg(platform), median(ready[0]), median(ready[1]));
    }
    out << ratios;
    return 0;
}
