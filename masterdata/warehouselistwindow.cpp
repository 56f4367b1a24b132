/*
 * Builds the warehouse list window's toolbar, decides which control of which calling window
 * receives a picked warehouse, and runs add, change, delete, storage-location, find and refresh.
 * Add and change open the shared Tform_bcck dialog and disable this list until it is handed back;
 * the storage-location tool does the same with the Tform_hwzl window after putting the current
 * warehouse name into its box. Deletes go through WarehouseService inside deleteCurrent, and
 * refresh reopens the data module's ADOck dataset.
 */
#include "warehouselistwindow.h"

#include "finddialog.h"
#include "masterfind.h"
#include "warehousedialog.h"
#include "warehouseservice.h"

#include "shell/datamodule.h"
#include "shell/loginstate.h"
#include "widgets/windowregistry.h"

#include "common/sql.h"
#include "platform/application.h"
#include "platform/dialogs.h"

#include <QComboBox>
#include <QToolButton>

namespace {
// These are the tools given to setRowTools; FormShow enables them only when rowCount() is above
// zero.
const QStringList rowTools{"ToolButton2", "ToolButton3", "ToolButton5", "ToolButton6", "ToolButton12", "ToolButton14"};

// The storage-location window's warehouse box: emptied, then holding the one name.
void putWarehouse(QObject* window, const QString& name) {
    // When no combo box named ComboBox1 is found, the name goes through writeControl instead.
    auto* box = window ? window->findChild<QComboBox*>(QStringLiteral("ComboBox1")) : nullptr;
    if (!box) {
        writeControl(window, QStringLiteral("ComboBox1"), name);
        return;
    }
    // Clearing first leaves the warehouse name as the box's only content: an editable box gets it
    // as its text, a fixed box gets it as a single item selected at index 0, e.g. "A" gives items
    // ["A"] with index 0 current.
    box->clear();
    if (box->isEditable()) {
        box->setEditText(name);
    } else {
        box->addItem(name);
        box->setCurrentIndex(0);
    }
}
} // namespace

TForm_ckzl::TForm_ckzl(QWidget* parent)
    : MasterListWindow(QStringLiteral("ADOck"),
                       {{"ckmc", "仓库名称", 80, ColumnSpec::Plain, true},
                        {"ckwz", "仓库位置", 100, ColumnSpec::Plain, true},
                        {"ckdz", "仓库地址", 160},
                        {"bz", "备注", 200}},
                       QStringLiteral("【仓库资料】"), parent) {
    setObjectName(QStringLiteral("form_ckzl"));
    setRowTools(rowTools); // 修改, 删除, 上一, 下一, 查询 and 货位, which need a row
    setWindowTitle(QStringLiteral("仓库资料"));
    connect(addTool("ToolButton1", "添加&A"), &QToolButton::clicked, this, &TForm_ckzl::ToolButton1Click);
    connect(addTool("ToolButton2", "修改&E"), &QToolButton::clicked, this, &TForm_ckzl::ToolButton2Click);
    connect(addTool("ToolButton3", "删除&D"), &QToolButton::clicked, this, &TForm_ckzl::ToolButton3Click);
    connect(addTool("ToolButton14", "货位&H"), &QToolButton::clicked, this, &TForm_ckzl::ToolButton14Click);
    connect(addTool("ToolButton5", "上一&M", true), &QToolButton::clicked, this, &TForm_ckzl::previousRow);
    connect(addTool("ToolButton6", "下一&N"), &QToolButton::clicked, this, &TForm_ckzl::nextRow);
    connect(addTool("ToolButton12", "查询&F"), &QToolButton::clicked, this, &TForm_ckzl::ToolButton12Click);
    connect(addTool("ToolButton13", "刷新&R"), &QToolButton::clicked, this, &TForm_ckzl::ToolButton13Click);
    addPickTool("ToolButton10", "选中&N", true);
    addPickSeparator("ToolButton9");
    connect(addTool("ToolButton11", "退出&X"), &QToolButton::clicked, this, &TForm_ckzl::exitList);
    for (const char* hidden : {"ToolButton2", "ToolButton3", "ToolButton10", "ToolButton9"})
        widgets::setControlVisible(this, QLatin1String(hidden), false);
}

// Each target names the calling window class, the caption, the control that gets the picked name
// and the control focused next; the document helper fills these for the documents that take the
// name in ComboBox3.
QList<PickTarget> TForm_ckzl::pickTargets() const {
    const auto document = [](const char* caption, const char* caller, QStringList followUps, const char* focus) {
        PickTarget t;
        t.caption = QString::fromUtf8(caption);
        t.callers = {QLatin1String(caller)};
        t.field = QStringLiteral("ComboBox3");
        t.followUps = followUps;
        t.nextFocus = QLatin1String(focus);
        return t;
    };
    PickTarget location;
    location.caption = QStringLiteral("仓库资料【增加货位】");
    location.callers = {QStringLiteral("Tform_hwzl")};
    location.field = QStringLiteral("ComboBox1");
    location.keepPickButton = true;

    // The transfer asks for its issuing ("1") or receiving ("2") warehouse; neither writes nothing.
    PickTarget transfer;
    transfer.caption = QStringLiteral("调库单-选择仓库");
    transfer.callers = {QStringLiteral("Tform_hptk")};
    // pickSide is read on every call, so the transfer target follows whatever value the transfer
    // set last: "1" fills ComboBox1 and focuses ComboBox2, "2" fills ComboBox3 and focuses Edit5.
    const QString side = property("pickSide").toString();
    if (side == QLatin1String("1")) {
        transfer.field = QStringLiteral("ComboBox1");
        transfer.nextFocus = QStringLiteral("ComboBox2");
    } else if (side == QLatin1String("2")) {
        transfer.field = QStringLiteral("ComboBox3");
        transfer.nextFocus = QStringLiteral("Edit5");
    } else {
        transfer.write = [](QObject*, const QSqlRecord&) {};
    }

    return {
        location,
        document("入库单-选择仓库", "Tform_hprk", {"ComboBox3Change"}, "Edit5"),
        document("初始入库-选择仓库", "Tform_csrk", {"ComboBox3Change"}, ""),
        document("出库单-选择仓库", "Tform_hpck", {}, "Edit5"),
        transfer,
        document("借货单-选择仓库", "Tform_hpjc", {}, "Edit5"),
        document("还货单-选择仓库", "Tform_hphr", {}, "Edit5"),
        document("损耗单-选择仓库", "Tform_hpsh", {}, "ComboBox2"),
        document("退货入库单-选择仓库", "Tform_hptk_rk", {}, "Edit5"),
        document("退货出库单-选择仓库", "Tform_hptk_ck", {}, "Edit5"),
    };
}

void TForm_ckzl::showEvent(QShowEvent* event) {
    MasterListWindow::showEvent(event);
    FormShow();
}

void TForm_ckzl::FormShow() {
    // Any exception, including the one thrown when no dataset is open, ends in showFailed, and the
    // status is then not set to 就绪.
    try {
        if (!dataset())
            throw sql::Error(QStringLiteral("no data module"));
        // With no rows, 修改, 删除, 上一, 下一, 查询 and 货位 stay disabled.
        setRowToolsEnabled(rowCount() > 0);
        setStatus(QStringLiteral("就绪..."));
    } catch (...) {
        showFailed();
    }
}

void TForm_ckzl::ToolButton1Click() {
    // Opened by another window, the list's own right is asked for before anything can be added.
    if (!allowedOutsideMenu(isMenuMode(), QStringLiteral("N24")))
        return;
    auto* dialog = forms::get<Tform_bcck>();
    // If the dialog cannot be obtained, nothing happens and the list stays enabled.
    if (!dialog)
        return;
    dialog->openForAdd(this);
    // The list stays disabled while the dialog is open; openForAdd passed this window to the
    // dialog's setMode so it can be given back.
    setEnabled(false);
    setStatus(QStringLiteral("添加记录"));
}

void TForm_ckzl::ToolButton2Click() {
    if (!allowedOutsideMenu(isMenuMode(), QStringLiteral("N24")))
        return;
    auto* dialog = forms::get<Tform_bcck>();
    // A change needs a current row; with none the method returns before anything is disabled.
    if (!dialog || rowCount() == 0)
        return;
    const QSqlRecord row = currentRecord();
    // The current record's columns are copied by name in WarehouseFields order: name, position,
    // address, remark.
    dialog->openForModify(this, {row.value("ckmc").toString(), row.value("ckwz").toString(),
                                 row.value("ckdz").toString(), row.value("bz").toString()});
    setEnabled(false);
    setStatus(QStringLiteral("修改记录"));
}

void TForm_ckzl::ToolButton3Click() {
    if (!allowedOutsideMenu(isMenuMode(), QStringLiteral("N24")))
        return;
    // deleteCurrent asks this confirmation; the lambda then asks whether the related stock rows go
    // too, and remove deletes the warehouse, and the stock rows if yes, in one transaction.
    deleteCurrent(QStringLiteral("删除记录不能恢复，并且影响到货位记录，你确定要删除当前记录吗？"),
                  [this](const QSqlRecord& row) {
                      const bool withStock =
                          dialogs::ask(this, QStringLiteral("要删除和此仓库相关联的库存货品记录吗？"));
                      WarehouseService(Tform_data::current()->conn()).remove(row.value("ckmc").toString(), withStock);
                  });
}

void TForm_ckzl::ToolButton14Click() {
    QWidget* locations = forms::window(QStringLiteral("Tform_hwzl"));
    // If the storage-location window cannot be obtained, the list stays enabled and unchanged.
    if (!locations)
        return;
    locations->show();
    locations->raise();
    // An empty list passes an empty name, so the storage-location box is left with no warehouse.
    putWarehouse(locations, rowCount() > 0 ? currentRecord().value("ckmc").toString() : QString());
    // SpeedButton1 on the storage-location window is disabled while it is opened from here.
    if (auto* b = locations->findChild<QWidget*>(QStringLiteral("SpeedButton1")))
        b->setEnabled(false);
    // The storage-location window gives the list back when it closes.
    if (auto* kw = qobject_cast<widgets::FormWindow*>(locations))
        kw->setMode(kw->windowTitle(), this);
    setEnabled(false);
    setStatus(QStringLiteral("添加货位记录"));
}

void TForm_ckzl::ToolButton12Click() {
    openFind(MasterFind::Kind::Warehouses);
}

void TForm_ckzl::ToolButton13Click() {
    // Only sql::Error is caught here; it is shown in the application's error box and the status
    // text stays as it was.
    try {
        WarehouseService::refresh(Tform_data::current());
    } catch (const sql::Error& e) {
        platform::Application::reportError(e.text());
        return;
    }
    setStatus(QStringLiteral("刷新记录"));
}
