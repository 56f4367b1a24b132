#pragma once
#include "periodreport.h"

// The daily report (日报表打印).
class Tform_rbb : public PeriodReportWindow {
    Q_OBJECT
public:
    explicit Tform_rbb(QWidget* parent = nullptr) : PeriodReportWindow(true, parent) {}
};
