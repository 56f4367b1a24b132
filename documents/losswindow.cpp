/*
 * Defines the loss window on the shared entry window. It supplies the Loss document kind, an Enter
 * order with no partner field, and the loss captions, messages, picker titles, query window and
 * print menu names. The constructor names and titles the window before build() runs.
 */
#include "losswindow.h"

#include "widgets/windowplacement.h"

using documents::Kind;

Tform_hpsh::Tform_hpsh(QWidget* parent) : EntryWindow(parent) {
    setObjectName(QStringLiteral("form_hpsh"));
    setWindowTitle(QStringLiteral("损耗单录入"));
    build();
    widgets::placeOnScreen(this, widgets::Placement::Centred);
}

const documents::DocumentKind& Tform_hpsh::kind() const {
    return documents::kind(Kind::Loss);
}

const documents::EntryShape& Tform_hpsh::shape() const {
    // The shape is built on the first call and then shared by every loss window.
    static const documents::EntryShape s = [] {
        documents::EntryShape s;
        // Enter passes over the remark and checks the lines at the end of each.
        s.line.advanceBelow = documents::cell::Remark;
        // No partner: Enter goes from the warehouse to the handler, the summary and the grid.
        s.header.enter = {{"ComboBox3", "ComboBox2"}, {"ComboBox2", "Edit5"}, {"Edit5", "StringGrid1"}};
        return s;
    }();
    return s;
}

const documents::EntryTexts& Tform_hpsh::texts() const {
    // The partner texts stay empty because the loss window has no partner. The modify caption and
    // audit radio come from the Loss kind so that they match it, and N13 and N14 are the print
    // menu items that the header's slots forward to N15Click and N16Click.
    static const documents::EntryTexts t{
        .newCaption = QStringLiteral("【损耗单录入】"),
        .modifyCaption = documents::kind(Kind::Loss).modifyCaption,
        .queryModifyCaption = QStringLiteral("损耗单查询修改"),
        .viewCaption = QStringLiteral("损耗单查询详细"),
        .partnerLabel = QString(),
        .warehouseLabel = QStringLiteral("损耗仓库："),
        .partnerEmpty = QString(),
        .warehouseEmpty = QStringLiteral("损耗仓库不可以为空！"),
        .partnerPicker = QString(),
        .employeePicker = QStringLiteral("损耗单-选择员工"),
        .warehousePicker = QStringLiteral("损耗单-选择仓库"),
        .typePicker = QString(),
        .goodsPicker = QStringLiteral("损耗单-选择货品"),
        .savedQueued = QStringLiteral("货品损耗单录入成功，但还没有审核！"),
        .savedDirect = QStringLiteral("货品损耗单录入成功！"),
        .saveFailed = QStringLiteral("损耗单保存出错！"),
        .modifiedQueued = QStringLiteral("货品损耗单修改成功，但还没有审核！"),
        .modifiedDirect = QStringLiteral("货品损耗单修改成功！"),
        .modifyFailed = QStringLiteral("损耗单修改时出错！"),
        .numberTaken = QStringLiteral("你刚才的单据号在上一时刻已被其它用户登记，请重新登记新单据！"),
        .alreadyAudited = QStringLiteral("你刚才的单据号在上一时刻已经被审核，无法修改！"),
        .auditRadio = documents::kind(Kind::Loss).auditRadio,
        .queryWindow = QStringLiteral("Tform_shcx"),
        .printMenu = QStringLiteral("PopupMenuhpsh"),
        .standardItem = QStringLiteral("N13"),
        .settingsItem = QStringLiteral("N14"),
    };
    return t;
}
