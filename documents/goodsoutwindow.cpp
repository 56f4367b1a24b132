/*
 * Goods-out entry window, the counterpart of the goods-in one. It builds through EntryWindow,
 * centres itself on the screen and reports the GoodsOut document kind. It supplies its own texts,
 * including a print menu and its items, and fills its type list from the goods-out type table in
 * seq order.
 */
#include "goodsoutwindow.h"

#include "widgets/windowplacement.h"

Tform_hpck::Tform_hpck(QWidget* parent) : EntryWindow(parent) {
    setObjectName(QStringLiteral("form_hpck"));
    setWindowTitle(QStringLiteral("出库单录入"));
    build();
    // Placed only after build() has filled the window, because the centred position depends on the
    // window's size.
    widgets::placeOnScreen(this, widgets::Placement::Centred);
}

const documents::DocumentKind& Tform_hpck::kind() const {
    return documents::kind(documents::Kind::GoodsOut);
}

const documents::EntryTexts& Tform_hpck::texts() const {
    // The modify caption and the audit radio come from the GoodsOut kind entry, so they match what
    // kind() reports; the other texts are local to this window. printMenu, standardItem and
    // settingsItem name PopupMenuhpck and the items N3 and N4, whose slots in the header forward
    // to the base handlers.
    static const documents::EntryTexts t{
        .newCaption = QStringLiteral("【出库单录入】"),
        .modifyCaption = documents::kind(documents::Kind::GoodsOut).modifyCaption,
        .queryModifyCaption = QStringLiteral("出库单查询修改"),
        .viewCaption = QStringLiteral("出库单查询详细"),
        .partnerLabel = QStringLiteral("收货单位："),
        .warehouseLabel = QStringLiteral("出货仓库："),
        .partnerEmpty = QStringLiteral("客户名称不可以为空！"),
        .warehouseEmpty = QStringLiteral("出货仓库不可以为空！"),
        .partnerPicker = QStringLiteral("出库单-选择往来单位"),
        .employeePicker = QStringLiteral("出库单-选择员工"),
        .warehousePicker = QStringLiteral("出库单-选择仓库"),
        .typePicker = QStringLiteral("选择出库单据类型"),
        .goodsPicker = QStringLiteral("出库单-选择货品"),
        .savedQueued = QStringLiteral("货品出库录入成功，但还没有审核，需审核以后才能出库！"),
        .savedDirect = QStringLiteral("货品出库成功！"),
        .saveFailed = QStringLiteral("货品出库时出错！"),
        .modifiedQueued = QStringLiteral("货品出库修改成功，但还没有审核，需审核以后才能出库！"),
        .modifiedDirect = QStringLiteral("货品修改出库成功！"),
        .modifyFailed = QStringLiteral("货品修改出库时出错！"),
        .numberTaken = QStringLiteral("你刚才的单据号在上一时刻已被其它用户登记，请重新登记新单据！"),
        .alreadyAudited = QStringLiteral("你刚才的单据号在上一时刻已经被审核，无法修改！"),
        .auditRadio = documents::kind(documents::Kind::GoodsOut).auditRadio,
        .queryWindow = QStringLiteral("Tform_ckcx"),
        .printMenu = QStringLiteral("PopupMenuhpck"),
        .standardItem = QStringLiteral("N3"),
        .settingsItem = QStringLiteral("N4"),
        .queryModifyFailed = QStringLiteral("货品修改保存出库时出错！"),
    };
    return t;
}

QString Tform_hpck::typeItemsStatement() const {
    // Document types are listed in the table's seq order, so the type box shows them in that
    // order.
    return QStringLiteral("SELECT ckdj FROM 出库单据类型表 ORDER BY seq");
}
