/*
 * The transfer entry window reuses the shared entry window and supplies only what differs for a
 * transfer: its document kind, captions and messages, the names offered in the partner box, and
 * the checks on the two warehouse boxes. The partner box (ComboBox1) holds the issuing warehouse
 * and the warehouse box (ComboBox3) holds the receiving one. Both picker buttons therefore open
 * the same warehouse list, first telling it which side to fill.
 */
#include "transferwindow.h"

#include "widgets/windowregistry.h"

#include <QComboBox>

using documents::Kind;

Tform_hptk::Tform_hptk(QWidget* parent) : EntryWindow(parent) {
    setObjectName(QStringLiteral("form_hptk"));
    setWindowTitle(QStringLiteral("调库单录入"));
    // build() is called from this class's own constructor, so any virtual call it makes to kind()
    // or texts() already reaches the overrides below.
    build();
}

const documents::DocumentKind& Tform_hptk::kind() const {
    return documents::kind(Kind::Transfer);
}

const documents::EntryTexts& Tform_hptk::texts() const {
    // Built once, on the first call, and kept for the rest of the run, so the returned reference
    // stays valid. The partner and type pickers are given no caption.
    static const documents::EntryTexts t{
        .newCaption = QStringLiteral("【调库单录入】"),
        .modifyCaption = documents::kind(Kind::Transfer).modifyCaption,
        .queryModifyCaption = QStringLiteral("调库单查询修改"),
        .viewCaption = QStringLiteral("调库单查询详细"),
        .partnerLabel = QStringLiteral("出货仓库："),
        .warehouseLabel = QStringLiteral("收货仓库："),
        .partnerEmpty = QStringLiteral("出货仓库不可以为空！"),
        .warehouseEmpty = QStringLiteral("收货仓库不可以为空！"),
        .partnerPicker = QString(),
        .employeePicker = QStringLiteral("调库单-选择员工"),
        .warehousePicker = QStringLiteral("调库单-选择仓库"),
        .typePicker = QString(),
        .goodsPicker = QStringLiteral("调库单-选择货品"),
        .savedQueued = QStringLiteral("货品调库单录入成功，但还没有审核！"),
        .savedDirect = QStringLiteral("货品调库成功！"),
        .saveFailed = QStringLiteral("货品调库时出错！"),
        .modifiedQueued = QStringLiteral("货品调库单修改成功，但还没有审核！"),
        .modifiedDirect = QStringLiteral("货品调库修改成功！"),
        .modifyFailed = QStringLiteral("货品调库修改时出错！"),
        .numberTaken = QStringLiteral("你刚才的单据号在上一时刻已被其它用户登记，请重新登记新单据！"),
        .alreadyAudited = QStringLiteral("你刚才的单据号在上一时刻已经被审核，无法修改！"),
        .auditRadio = documents::kind(Kind::Transfer).auditRadio,
        .queryWindow = QStringLiteral("Tform_tkcx"),
        .printMenu = QStringLiteral("PopupMenuhptk"),
        .standardItem = QStringLiteral("N11"),
        .settingsItem = QStringLiteral("N12"),
    };
    return t;
}

QString Tform_hptk::partnerItemsStatement() const {
    // The issuing side of a transfer is a warehouse, so the partner box is filled with warehouse
    // names (ckmc) in seq order.
    return QStringLiteral("SELECT ckmc FROM 仓库信息表 ORDER BY seq");
}

QList<documents::RequiredBox> Tform_hptk::requiredBoxes() const {
    const QString from = header()->partner()->currentText();
    const QString to = header()->warehouse()->currentText();
    // Three checks are returned: the issuing box must not be empty, the receiving box must not be
    // empty, and a third row carries the result of documents::sameWarehouse(from, to). That third
    // check is reported against ComboBox1.
    return {{from, texts().partnerEmpty, QStringLiteral("ComboBox1")},
            {to, texts().warehouseEmpty, QStringLiteral("ComboBox3")},
            {from, QStringLiteral("出货仓库和收货仓库不可以相同！"), QStringLiteral("ComboBox1"),
             documents::sameWarehouse(from, to)}};
}

void Tform_hptk::pickWarehouse(const QString& side) {
    // The side goes onto the warehouse list as a property: "1" for issuing and "2" for receiving.
    // This only happens if that window already exists; otherwise the list opens with no side set.
    if (QWidget* list = forms::window(QStringLiteral("TForm_ckzl")))
        list->setProperty("pickSide", side);
    openPicker(QStringLiteral("TForm_ckzl"), texts().warehousePicker, {QStringLiteral("ToolButton9")});
}

void Tform_hptk::SpeedButton1Click() {
    pickWarehouse(QStringLiteral("1"));
}

void Tform_hptk::SpeedButton3Click() {
    pickWarehouse(QStringLiteral("2"));
}
