#pragma once
#include "entrywindow.h"

// The transfer window: goods move from an issuing warehouse (ComboBox1) to a receiving one (ComboBox3).
class Tform_hptk : public documents::EntryWindow {
    Q_OBJECT
public:
    explicit Tform_hptk(QWidget* parent = nullptr);
    const documents::DocumentKind& kind() const override;
    const documents::EntryTexts& texts() const override;

public slots:
    void ActhptkclearExecute() { clearDocument(); }
    void N11Click() { N15Click(); }
    void N12Click() { N16Click(); }
    void PopupMenuhptkPopup() { PopupMenuhprkPopup(); }
    void SpeedButton1Click() override; // issuing warehouse
    void SpeedButton3Click() override; // receiving warehouse

protected:
    QList<documents::RequiredBox> requiredBoxes() const override;
    QString partnerItemsStatement() const override;
    bool hasLocationList() const override { return false; }

private:
    void pickWarehouse(const QString& side);
};
