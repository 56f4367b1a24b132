#pragma once
#include <QElapsedTimer>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <algorithm>
#include <ctime>
#include <functional>

namespace bench {

// Milliseconds of `runs` timed calls after one warm-up call: their median (the mean of the middle two when even).
inline double medianMs(int runs, const std::function<void()>& step) {
    step();
    QList<double> ms;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        step();
        ms << t.nsecsElapsed() / 1e6;
    }
    std::sort(ms.begin(), ms.end());
    const qsizetype mid = ms.size() / 2;
    return ms.size() % 2 ? ms.at(mid) : (ms.at(mid - 1) + ms.at(mid)) / 2;
}

// The medians of two steps timed in turn after one warm-up call of each, so that a change in the machine's load
// falls on both alike; which of the two goes first alternates from pair to pair, as the first of a pair runs slower.
struct PairMs {
    double project = 0, baseline = 0;
    double projectCpu = 0, baselineCpu = 0; // the medians of this thread's processor time, which others' work on a
                                            // shared machine moves less than the wall clock
};

// This thread's processor time in milliseconds.
inline double threadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}
// For work that changes what it works on, `reset(true)` before each call of the project and `reset(false)` before
// each call of the baseline make their starting points afresh, untimed. Where a side's work is done partly by
// another process (a database server's process for the side's connection), `otherCpuMs(side)` gives that process's
// processor time so far in milliseconds, read after the reset and after the call: its part counts with this thread's.
inline PairMs pairedMedianMs(int runs, const std::function<void()>& project, const std::function<void()>& baseline,
                             const std::function<void(bool project)>& reset = {},
                             const std::function<double(bool project)>& otherCpuMs = {}) {
    const auto median = [](QList<double> ms) {
        std::sort(ms.begin(), ms.end());
        const qsizetype mid = ms.size() / 2;
        return ms.size() % 2 ? ms.at(mid) : (ms.at(mid - 1) + ms.at(mid)) / 2;
    };
    QList<double> p, b, pCpu, bCpu;
    const auto timed = [&](bool forProject) {
        if (reset)
            reset(forProject);
        QElapsedTimer t;
        const double other = otherCpuMs ? otherCpuMs(forProject) : 0;
        const double cpu = threadCpuMs();
        t.start();
        (forProject ? project : baseline)();
        (forProject ? p : b) << t.nsecsElapsed() / 1e6;
        (forProject ? pCpu : bCpu) << threadCpuMs() - cpu + (otherCpuMs ? otherCpuMs(forProject) - other : 0);
    };
    timed(true);
    timed(false);
    p.clear();
    b.clear();
    pCpu.clear();
    bCpu.clear();
    for (int i = 0; i < runs; ++i) {
        timed(i % 2 == 0);
        timed(i % 2 != 0);
    }
    return {median(p), median(b), median(pCpu), median(bCpu)};
}

// Where a benchmark writes its generated set: the folder after "--folder", else the temporary folder.
inline QString setPath(const QStringList& args, const QTemporaryDir& temp, const QString& fileName) {
    QString folder = temp.path();
    for (int i = 1; i + 1 < args.size(); ++i)
        if (args.at(i) == QLatin1String("--folder"))
            folder = args.at(i + 1);
    return folder + QLatin1Char('/') + fileName;
}

// True when the arguments ask for the small set ("--quick").
inline bool quick(const QStringList& args) {
    return args.contains(QStringLiteral("--quick"));
}

// Whether the set's commits are counted, as a clerk's program keeps a set it opens for writing; "--without-counts"
// measures the same binary on a set that never was (a set a read-only program kept, or one of an earlier version).
inline bool countsCommits(const QStringList& args) {
    return !args.contains(QStringLiteral("--without-counts"));
}

// "--counts-table-only": a counted set file keeps the counts' table but none of the triggers that kept it, the least
// a writer can pay for being counted (a program that counts in its own write path pays about that).
inline bool countsTableOnly(const QStringList& args) {
    return args.contains(QStringLiteral("--counts-table-only"));
}

// The closing line of one measure against its hand-written baseline: "RATIO <measure> project=<ms> baseline=<ms>
// ratio=<project/baseline>".
inline QString ratioLine(const QString& measure, double project, double baseline) {
    return QStringLiteral("RATIO %1 project=%2 baseline=%3 ratio=%4\n")
        .arg(measure)
        .arg(project, 0, 'f', 1)
        .arg(baseline, 0, 'f', 1)
        .arg(baseline > 0 ? project / baseline : 0.0, 0, 'f', 2);
}

} // namespace bench
