#pragma once
#include "entrywindow.h"

namespace documents {

const EntryConfig& returnInSide();
const EntryConfig& returnOutSide();

// The return-goods windows: the goods-in window with ten lines, no key filter, no location list and no document
// type, a read-only number counted over all documents, and loaded amounts shown with two decimals.
class ReturnWindow : public ConfiguredEntryWindow {
    Q_OBJECT
public:
    using ConfiguredEntryWindow::ConfiguredEntryWindow;

public slots:
    void ActhptkclearExecute() { clearDocument(); }

protected:
    QString printDataset() const override;
};

} // namespace documents

// The return-in window: goods a customer brings back into a warehouse.
class Tform_hptk_rk : public documents::ReturnWindow {
    Q_OBJECT
public:
    explicit Tform_hptk_rk(QWidget* parent = nullptr);
};
