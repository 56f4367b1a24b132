#pragma once
#include <QColor>
#include <QList>
#include <QString>

// What a chart window shows, without widgets: six series of points (two per chart kind, amounts and quantities),
// the title and the depth look. The chart view draws it; tests read it.
namespace charts {

enum class Kind { Bar = 0, Line = 1, Point = 2 };

struct ChartPoint {
    double value = 0;
    QString label;
    QColor colour;
    bool operator==(const ChartPoint&) const = default;
};

struct ChartModel {
    QString title;
    bool view3D = true;
    // Series1 .. Series6: bars, lines, points of amounts, then bars, lines, points of quantities.
    QList<ChartPoint> series[6];

    static int amountSeries(Kind k) { return int(k); }
    static int quantitySeries(Kind k) { return int(k) + 3; }
    QList<ChartPoint>& amounts(Kind k) { return series[amountSeries(k)]; }
    QList<ChartPoint>& quantities(Kind k) { return series[quantitySeries(k)]; }
    const QList<ChartPoint>& amounts(Kind k) const { return series[amountSeries(k)]; }
    const QList<ChartPoint>& quantities(Kind k) const { return series[quantitySeries(k)]; }
    void clear(Kind k) {
        amounts(k).clear();
        quantities(k).clear();
    }
    void clear() {
        for (auto& s : series)
            s.clear();
    }
    bool isEmpty() const {
        for (const auto& s : series)
            if (!s.isEmpty())
                return false;
        return true;
    }
};

// The colour of the point at a position of the analysis list; from 10 on, position 9's.
QColor pointColour(int position);

} // namespace charts
