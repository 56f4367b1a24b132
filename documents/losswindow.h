#pragma once
#include "entrywindow.h"

// The loss window: goods written off from one warehouse; saved and posted as the goods-out path does, as issues.
class Tform_hpsh : public documents::EntryWindow {
    Q_OBJECT
public:
    explicit Tform_hpsh(QWidget* parent = nullptr);
    const documents::DocumentKind& kind() const override;
    const documents::EntryTexts& texts() const override;
    const documents::EntryShape& shape() const override;

public slots:
    void ActhpckclearExecute() { clearDocument(); }
    void N13Click() { N15Click(); }
    void N14Click() { N16Click(); }
    void PopupMenuhpshPopup() { PopupMenuhprkPopup(); }

protected:
    bool hasLocationList() const override { return false; }
};
