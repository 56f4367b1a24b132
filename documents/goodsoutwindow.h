/*
 * Declares the goods-out window: overrides for kind, texts and the type query, no location list,
 * and slots that forward to shared EntryWindow handlers.
 */
#pragma once
#include "entrywindow.h"

// The goods-out window: goods issued from one warehouse to a customer.
class Tform_hpck : public documents::EntryWindow {
    Q_OBJECT
public:
    explicit Tform_hpck(QWidget* parent = nullptr);
    const documents::DocumentKind& kind() const override;
    const documents::EntryTexts& texts() const override;

public slots:
    void ActhpckclearExecute() { clearDocument(); }
    // N3, N4 and the popup slot reuse the base print-menu handlers under this window's own names.
    void N3Click() { N15Click(); }
    void N4Click() { N16Click(); }
    void PopupMenuhpckPopup() { PopupMenuhprkPopup(); }

protected:
    QString typeItemsStatement() const override;
    bool hasLocationList() const override { return false; }
};
