#pragma once
#include <QElapsedTimer>
#include <QList>
#include <algorithm>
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

} // namespace bench
