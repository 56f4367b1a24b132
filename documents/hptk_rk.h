#pragma once
#include "entrywindow.h"

namespace documents {

// What tells the return-in and the return-out windows apart.
struct ReturnSide {
    Kind kind;
    EntryTexts texts;
    EntryShape shape;
};

const ReturnSide& returnInSide();
const ReturnSide& returnOutSide();

// The return-goods windows: the goods-in window with ten lines, no key filter, no location list and no document
// type, a read-only number counted over all documents, and loaded amounts shown with two decimals.
class ReturnWindow : public EntryWindow {
    Q_OBJECT
public:
    explicit ReturnWindow(const ReturnSide& side, QWidget* parent = nullptr);
    const DocumentKind& kind() const override { return documents::kind(m_side.kind); }
    const EntryTexts& texts() const override { return m_side.texts; }
    const EntryShape& shape() const override { return m_side.shape; }

public slots:
    void ActhptkclearExecute() { clearDocument(); }

protected:
    QList<GridColumn> columns() const override;
    int lineRows() const override { return 10; }
    QString printDataset() const override;
    bool hasLocationList() const override { return false; }

private:
    const ReturnSide& m_side;
};

} // namespace documents

// The return-in window: goods a customer brings back into a warehouse.
class Tform_hptk_rk : public documents::ReturnWindow {
    Q_OBJECT
public:
    explicit Tform_hptk_rk(QWidget* parent = nullptr);
};
