#pragma once
#include "chartmodel.h"

#include <QWidget>

namespace charts {

// Draws a chart model: the red title on top, the legend of every point (label, value, share of its series) on
// the left, bars, lines and points over one value axis; the depth look puts an offset shadow behind them.
class ChartView : public QWidget {
    Q_OBJECT
public:
    explicit ChartView(const ChartModel* model, QWidget* parent = nullptr);
    QSize minimumSizeHint() const override { return {360, 220}; }

    // A legend line as it is shown: label, value and share in per cent.
    static QString legendText(const ChartPoint& point, double seriesTotal);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const ChartModel* m_model;
};

} // namespace charts
