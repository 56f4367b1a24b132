/*
 * A PeriodReportWindow built with daily false, so it takes a date range.
 */
#pragma once
#include "periodreport.h"

// The period report (月报表打印).
class Tform_wbb : public PeriodReportWindow {
    Q_OBJECT
public:
    explicit Tform_wbb(QWidget* parent = nullptr) : PeriodReportWindow(false, parent) {}
};
