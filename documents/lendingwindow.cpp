/*
 * Lending windows: goods lent out and goods given back, as two sides of one LendingWindow on
 * ConfiguredEntryWindow. Each LendingSide bundles the kind, texts and shape as the window's
 * config, a flag choosing whether the balance is warehouse stock, and the unit list query. A
 * line's balance comes from the warehouse stock when lending out, and from the partner's lent
 * balance when giving back. typedCheck and ActbdExecute turn that balance into refusals, and
 * Tform_hpjc is the lend-out window.
 */
#include "lendingwindow.h"
#include "entrystock.h"
#include "namecheck.h"

#include "shell/datamodule.h"

#include "common/number.h"
#include "widgets/windowplacement.h"

#include <QComboBox>

// The texts name only what these windows have; the query and view captions stay empty.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace documents {
namespace {

// The settings both sides share: no settings read, no duplicate check, no line deletion, an
// editable date with a read-only number, and a required quantity. Invalid numbers are reported,
// and the toolbar stays as it is on a failed save. Only the Enter path over a line, the columns
// checked on Enter and the header Enter map differ per side.
EntryShape lendingShape(QList<int> checkAfter, int advanceBelow, QList<QPair<QString, QString>> headerEnter) {
    EntryShape s;
    s.readsSettings = false;
    s.duplicateCheck = false;
    s.line.lineDeletion = false;
    s.header.dateEditable = true;
    s.header.numberEditable = false;
    s.saveChecksLines = false;
    s.keepToolBarOnFailure = true;
    s.line.quantityRequired = true;
    s.line.reportInvalidNumber = true;
    s.fixedFormat = QStringLiteral("0.00");
    s.line.advanceBelow = advanceBelow;
    s.line.checkAfter = std::move(checkAfter);
    s.header.enter = std::move(headerEnter);
    s.customerPicker = true;
    s.hasPrintMenu = false;
    return s;
}

} // namespace

const LendingSide& lendOutSide() {
    // Built once on the first call. true makes a line's balance the warehouse's stock.
    static const LendingSide side{
        {Kind::LendOut,
         {
             .newCaption = QStringLiteral("【借货单录入】"),
             .modifyCaption = QStringLiteral("借货单修改"),
             .partnerLabel = QStringLiteral("借货单位："),
             .warehouseLabel = QStringLiteral("出货仓库："),
             .partnerEmpty = QStringLiteral("借货单位（个人）不可以为空！"),
             .warehouseEmpty = QStringLiteral("出货仓库不可以为空！"),
             .partnerPicker = QStringLiteral("借货单-选择借货单位"),
             .employeePicker = QStringLiteral("借货单-选择员工"),
             .warehousePicker = QStringLiteral("借货单-选择仓库"),
             .goodsPicker = QStringLiteral("借货单-选择货品"),
             .savedQueued = QStringLiteral("货品成功借出！"),
             .savedDirect = QStringLiteral("货品成功借出！"),
             .saveFailed = QStringLiteral("货品借出时出错！"),
             .modifiedQueued = QStringLiteral("货品借出修改成功！"),
             .modifiedDirect = QStringLiteral("货品借出修改成功！"),
             .modifyFailed = QStringLiteral("货品借出修改出错！"),
             .numberTaken = QStringLiteral("你刚才的单据号在上一时刻已被其它用户登记，请重新登记新单据！"),
             .alreadyAudited = QStringLiteral("你刚才的单据号在上一时刻已经被审核，无法修改！"),
             .auditRadio = QStringLiteral("RadioButton6"),
         },
         // Enter passes over the remark; the borrower box has no Enter handling.
         lendingShape({cell::Remark}, cell::Remark,
                      {{"ComboBox2", "ComboBox3"}, {"ComboBox3", "Edit5"}, {"Edit5", "StringGrid1"}})},
        true,
        QStringLiteral("SELECT dwjc FROM 往来单位信息表 ORDER BY seq")};
    return side;
}

const LendingSide& giveBackSide() {
    // false makes a line's balance what the partner still has out on loan, not the warehouse's
    // stock.
    static const LendingSide side{
        {Kind::ReturnLent,
         {
             .newCaption = QStringLiteral("【还货单录入】"),
             .modifyCaption = QStringLiteral("还货单修改"),
             .partnerLabel = QStringLiteral("还货单位："),
             .warehouseLabel = QStringLiteral("收货仓库："),
             .partnerEmpty = QStringLiteral("还货单位不可以为空！"),
             .warehouseEmpty = QStringLiteral("收货仓库不可以为空！"),
             .partnerPicker = QStringLiteral("还货单-选择还货单位"),
             .employeePicker = QStringLiteral("还货单-选择员工"),
             .warehousePicker = QStringLiteral("还货单-选择仓库"),
             .goodsPicker = QStringLiteral("还货单-选择货品"),
             .savedQueued = QStringLiteral("还货单保存成功！"),
             .savedDirect = QStringLiteral("还货单保存成功！"),
             .saveFailed = QStringLiteral("还货单保存时出错！"),
             .modifiedQueued = QStringLiteral("还货单修改成功！"),
             .modifiedDirect = QStringLiteral("还货单修改成功！"),
             .modifyFailed = QStringLiteral("还货单修改时出错！"),
             .numberTaken = QStringLiteral("你刚才的单据号在上一时刻已被其它用户登记，请重新登记新单据！"),
             .alreadyAudited = QStringLiteral("你刚才的单据号在上一时刻已经被审核，无法修改！"),
             .auditRadio = QStringLiteral("RadioButton9"),
         },
         // Enter passes over the location and checks when it reaches and when it leaves the remark; the header
         // boxes have no Enter handling. The unit list holds the suppliers (bs 'gys').
         lendingShape({cell::Location, cell::Remark}, cell::Location, {})},
        false,
        QStringLiteral("SELECT dwjc FROM 往来单位信息表 WHERE bs='gys' ORDER BY seq")};
    return side;
}

LendingWindow::LendingWindow(const LendingSide& side, QWidget* parent)
    : ConfiguredEntryWindow(side.config, parent), m_side(side) {}

QList<GridColumn> LendingWindow::columns() const {
    QList<GridColumn> c = ConfiguredEntryWindow::columns();
    // Only the name column is narrowed, to 60, on top of the configured columns.
    c[cell::Name].width = 60;
    return c;
}

// The header text is read on every call, so a changed warehouse or partner takes effect for the
// next check at once.
stock::Row LendingWindow::balanceOf(int line) const {
    const QString code = grid()->text(line, cell::Code);
    const QSqlDatabase db = Tform_data::current()->conn();
    return m_side.balanceIsStock ? StockPosting::readStock(db, header()->warehouse()->currentText(), code)
                                 : StockPosting::readLent(db, header()->partner()->currentText(), code);
}

std::optional<TypedCheck> LendingWindow::typedCheck(int line, double quantity) const {
    const stock::Row row = balanceOf(line);
    // When no balance row exists, the count in the refusal is blank. For example, 5 left in stock
    // with 8 typed would read only 5 left plus the unit.
    const QString stored = row.exists ? num::plainNumber(row.sl) : QString();
    const QString name = quotedName(grid()->text(line, cell::Name));
    const QString unit = quotedName(grid()->text(line, cell::Unit));
    const QString refusal = m_side.balanceIsStock
                                ? QStringLiteral("仓库【%1】中,货品【%2】仅剩下   %3%4 ，数量不够！")
                                      .arg(quotedName(header()->warehouse()->currentText()), name, stored, unit)
                                : QStringLiteral("单位【%1】,货品【%2】仅剩下   %3%4 没有归还，归还数量过大！")
                                      .arg(quotedName(header()->partner()->currentText()), name, stored, unit);
    // The check carries the line's quantity as goodsQuantity gives it, the balance to compare
    // with, and the refusal shown when that balance does not cover it.
    return TypedCheck{lines()->goodsQuantity(line, quantity), row.sl, refusal};
}

std::optional<QString> LendingWindow::pickPrice(const QSqlRecord& goods) const {
    // The base price is reformatted in the amount format. A price that is not a number is passed
    // on unchanged, and no price stays none.
    const std::optional<QString> price = EntryWindow::pickPrice(goods);
    const std::optional<double> v = price ? num::parseNumber(*price) : std::nullopt;
    return v ? std::optional(num::formatAmount(*v, amountFormat())) : price;
}

void LendingWindow::ActbdExecute() {
    const int line = grid()->currentLine();
    // Only a missing balance row is refused here. An existing row, even one at zero, passes and is
    // left to typedCheck.
    if (balanceOf(line).exists)
        return;
    const QString name = grid()->text(line, cell::Name);
    // Lending out uses the shared stock-absence text; giving back says the unit has no lent record
    // of the goods.
    refuseLine(m_side.balanceIsStock ? entrystock::absenceText(header()->warehouse()->currentText(), name)
                                     : QStringLiteral("单位【%1】,没有货品【%2】的借货信息！")
                                           .arg(quotedName(header()->partner()->currentText()), quotedName(name)));
}

} // namespace documents

Tform_hpjc::Tform_hpjc(QWidget* parent) : LendingWindow(documents::lendOutSide(), parent) {
    setObjectName(QStringLiteral("form_hpjc"));
    setWindowTitle(QStringLiteral("借货单录入"));
    build();
    // Set after build(), so the search method lands on the built line grid.
    lines()->setSearchMethod(documents::SearchMethod::Name);
    widgets::placeOnScreen(this, widgets::Placement::Centred);
}
