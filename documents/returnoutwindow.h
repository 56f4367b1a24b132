#pragma once
#include "returninwindow.h"

// The return-out window: goods sent back from a warehouse to a supplier.
class Tform_hptk_ck : public documents::ReturnWindow {
    Q_OBJECT
public:
    explicit Tform_hptk_ck(QWidget* parent = nullptr);

public slots:
    // A picked goods must have a stock row in the warehouse while negative stock is forbidden, as in goods out.
    void ActbdExecute() override;
};
