#pragma once
#include "entrywindow.h"

// The goods-in window: goods received into one warehouse from one partner.
class Tform_hprk : public documents::EntryWindow {
    Q_OBJECT
public:
    explicit Tform_hprk(QWidget* parent = nullptr);
    const documents::EntryTexts& texts() const override;

public slots:
    void ActhprkclearExecute() { clearDocument(); }
};
