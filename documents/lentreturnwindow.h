#pragma once
#include "lendingwindow.h"

// The return window of lent goods: goods a unit gives back into a receiving warehouse.
class Tform_hphr : public documents::LendingWindow {
    Q_OBJECT
public:
    explicit Tform_hphr(QWidget* parent = nullptr);

public slots:
    void ActhprkclearExecute() { clearDocument(); }
};
