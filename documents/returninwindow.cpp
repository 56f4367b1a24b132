/*
 * Builds the fixed entry configurations of the two return windows: goods a customer brings back
 * into a warehouse, and goods sent back to a supplier. Each side is made once, on first use, from
 * one shared shape (read-only number, two-decimal loaded amounts, Enter running from location to
 * remark) and one set of save messages built from the document's name. The captions, labels and
 * pickers are filled per side. ReturnWindow picks its print dataset by the kind of the
 * configuration it was given, so one class serves both sides.
 */
#include "returninwindow.h"

// The texts name only what these windows have; the query and view captions stay empty.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace documents {
namespace {

// Starts from a default EntryShape and changes only what differs for returns; every other setting
// stays as the default gives it.
EntryShape returnShape() {
    EntryShape s;
    s.header.numberEditable = false;
    s.loadFormat = QStringLiteral("0.00");
    // Without a location list Enter stops at the location, then the remark, and checks when it leaves that.
    s.line.advanceBelow = cell::Remark;
    // The default checkAfter cells are dropped, so the line check rests only on leaving the
    // remark.
    s.line.checkAfter.clear();
    s.line.checkLeaving = {cell::Remark};
    return s;
}

// The save messages of a return kind, named as the document is ("退货入库单").
EntryTexts returnTexts(const QString& document, const char* printName, EntryTexts t) {
    // The drop-down offers the standard report only.
    t.printMenu = QStringLiteral("PopupMenu") + QLatin1String(printName);
    t.standardItem = QStringLiteral("N1") + QLatin1String(printName);
    t.settingsItem.clear();
    t.savedQueued = document + QStringLiteral("录入成功，但还没有审核！");
    t.savedDirect = document + QStringLiteral("录入成功！");
    t.saveFailed = document + QStringLiteral("保存出错！");
    t.modifiedQueued = document + QStringLiteral("修改成功，但还没有审核！");
    t.modifiedDirect = document + QStringLiteral("修改成功！");
    t.modifyFailed = document + QStringLiteral("修改时出错！");
    // These two messages name no document, so both sides show the same text.
    t.numberTaken = QStringLiteral("你刚才的单据号在上一时刻已被其它用户登记，请重新登记新单据！");
    t.alreadyAudited = QStringLiteral("你刚才的单据号在上一时刻已经被审核，无法修改！");
    return t;
}

} // namespace

const EntryConfig& returnInSide() {
    // A function-local static: built on the first call only, and the reference returned stays
    // valid for the program's life. Fields the designated initializers leave out keep their
    // defaults.
    static const EntryConfig side{Kind::ReturnIn,
                                  returnTexts(QStringLiteral("退货入库单"), "thrk",
                                              {
                                                  .newCaption = QStringLiteral("【退货入库单录入】"),
                                                  .modifyCaption = QStringLiteral("退货入库单修改"),
                                                  .partnerLabel = QStringLiteral("客户名称："),
                                                  .warehouseLabel = QStringLiteral("收货仓库："),
                                                  .partnerEmpty = QStringLiteral("客户名称不可以为空！"),
                                                  .warehouseEmpty = QStringLiteral("收货仓库不可以为空！"),
                                                  .partnerPicker = QStringLiteral("退货入库单-选择客户"),
                                                  .employeePicker = QStringLiteral("退货入库单-选择员工"),
                                                  .warehousePicker = QStringLiteral("退货入库单-选择仓库"),
                                                  .goodsPicker = QStringLiteral("退货入库单-选择货品"),
                                                  .auditRadio = QStringLiteral("RadioButton4"),
                                              }),
                                  returnShape()};
    return side;
}

const EntryConfig& returnOutSide() {
    static const EntryConfig side{Kind::ReturnOut,
                                  returnTexts(QStringLiteral("退货出库单"), "thck",
                                              {
                                                  .newCaption = QStringLiteral("【退货出库单录入】"),
                                                  .modifyCaption = QStringLiteral("退货出库单修改"),
                                                  .partnerLabel = QStringLiteral("供货单位："),
                                                  .warehouseLabel = QStringLiteral("出货仓库："),
                                                  .partnerEmpty = QStringLiteral("供货单位不可以为空！"),
                                                  .warehouseEmpty = QStringLiteral("出货仓库不可以为空！"),
                                                  .partnerPicker = QStringLiteral("退货出库单-选择供应商"),
                                                  .employeePicker = QStringLiteral("退货出库单-选择员工"),
                                                  .warehousePicker = QStringLiteral("退货出库单-选择仓库"),
                                                  .goodsPicker = QStringLiteral("退货出库单-选择货品"),
                                                  .auditRadio = QStringLiteral("RadioButton7"),
                                              }),
                                  returnShape()};
    return side;
}

// Any kind other than ReturnIn gets "ADOthck". These are the same dataset names the return line
// lists open in the data module.
QString ReturnWindow::printDataset() const {
    return kind().kind == Kind::ReturnIn ? QStringLiteral("ADOthrk") : QStringLiteral("ADOthck");
}

} // namespace documents

// The base takes the return-in configuration first; build() runs last, after the object name and
// title are set.
Tform_hptk_rk::Tform_hptk_rk(QWidget* parent) : ReturnWindow(documents::returnInSide(), parent) {
    setObjectName(QStringLiteral("form_hptk_rk"));
    setWindowTitle(QStringLiteral("退货入库单录入"));
    build();
}
