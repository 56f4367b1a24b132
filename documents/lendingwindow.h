#pragma once
#include "entrywindow.h"

namespace documents {

// What tells the lend-out and the return-of-lent-goods windows apart.
struct LendingSide {
    EntryConfig config;
    bool balanceIsStock; // lend-out checks the warehouse's stock; a return what the unit still holds
    QString partnerItems;
};

const LendingSide& lendOutSide();
const LendingSide& giveBackSide();

// The twin windows of lent goods: ten lines, every cell typed, a fixed "0.00", the typed quantity checked against
// a balance whatever the negative-stock switch says, numbers counted over all documents.
class LendingWindow : public ConfiguredEntryWindow {
    Q_OBJECT
public:
    explicit LendingWindow(const LendingSide& side, QWidget* parent = nullptr);

public slots:
    void ActbdExecute() override;

protected:
    QList<GridColumn> columns() const override;
    QString partnerItemsStatement() const override { return m_side.partnerItems; }
    std::optional<TypedCheck> typedCheck(int line, double quantity) const override;
    // The drop-down writes the in price in the fixed "0.00"; the goods picker writes it as stored.
    std::optional<QString> pickPrice(const QSqlRecord& goods) const override;

private:
    // The balance row of a line's goods: the stock row, or the unit's lent-goods row.
    stock::Row balanceOf(int line) const;
    const LendingSide& m_side;
};

} // namespace documents

// The lend-out window: goods lent from an issuing warehouse to a unit.
class Tform_hpjc : public documents::LendingWindow {
    Q_OBJECT
public:
    explicit Tform_hpjc(QWidget* parent = nullptr);

public slots:
    void ActhpckclearExecute() { clearDocument(); }
};
