/*
 * Goods-in entry window. The constructor names the window and builds it on the shared EntryWindow
 * machinery. texts() supplies the captions, labels, picker titles and save messages that machinery
 * shows for this document.
 */
#include "goodsinwindow.h"

Tform_hprk::Tform_hprk(QWidget* parent) : EntryWindow(parent) {
    setObjectName(QStringLiteral("form_hprk"));
    setWindowTitle(QStringLiteral("入库单录入"));
    // build() is called here rather than in EntryWindow's constructor, so that any virtual call it
    // makes reaches this class's overrides such as texts().
    build();
}

const documents::EntryTexts& Tform_hprk::texts() const {
    // This function-local static is built on the first call and shared by every goods-in window,
    // so the returned reference outlives any one window. Fields not named here, such as the print
    // menu items the goods-out texts set, keep their default values.
    static const documents::EntryTexts t{
        .newCaption = QStringLiteral("【入库单录入】"),
        .modifyCaption = QStringLiteral("入库单修改"),
        .queryModifyCaption = QStringLiteral("入库单查询修改"),
        .viewCaption = QStringLiteral("入库单查询详细"),
        .partnerLabel = QStringLiteral("发货单位："),
        .warehouseLabel = QStringLiteral("收货仓库："),
        .partnerEmpty = QStringLiteral("供货单位不可以为空！"),
        .warehouseEmpty = QStringLiteral("收货仓库不可以为空！"),
        .partnerPicker = QStringLiteral("入库单-选择往来单位"),
        .employeePicker = QStringLiteral("入库单-选择员工"),
        .warehousePicker = QStringLiteral("入库单-选择仓库"),
        .typePicker = QStringLiteral("选择入库单据类型"),
        .goodsPicker = QStringLiteral("入库单-选择货品"),
        .savedQueued = QStringLiteral("货品入库成功录入，但还没有审核，需审核以后才能入库！"),
        .savedDirect = QStringLiteral("货品成功保存入库！"),
        .saveFailed = QStringLiteral("货品入库保存时出错！"),
        .modifiedQueued = QStringLiteral("货品入库修改成功，但还没有审核，需审核以后才能入库！"),
        .modifiedDirect = QStringLiteral("货品入库修改成功！"),
        .modifyFailed = QStringLiteral("货品入库修改保存时出错！"),
        .numberTaken = QStringLiteral("你刚才的单据号在上一时刻已被其它用户登记，请重新登记新单据！"),
        .alreadyAudited = QStringLiteral("你刚才的单据号在上一时刻已经被审核，无法修改！"),
        .auditRadio = QStringLiteral("RadioButton2"),
        .queryWindow = QStringLiteral("Tform_rkcx"),
    };
    return t;
}
