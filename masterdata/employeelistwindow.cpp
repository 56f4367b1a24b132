/*
 * Sets up the employee list on MasterListWindow: the columns of the ADOyg dataset, toolbar buttons
 * wired to slots, and the documents for which the list serves as a picker. 添加, 修改 and 详情 open the
 * shared employee dialog, disable the list and set a status text that the dialog reads on 保存. 删除,
 * 刷新, 查询 and 打印 go through EmployeeService, MasterFind and printentry.
 */
#include "employeelistwindow.h"

#include "employeedialog.h"
#include "employeeservice.h"
#include "finddialog.h"
#include "masterfind.h"

#include "shell/datamodule.h"
#include "shell/mainwindow.h"
#include "shell/printentry.h"
#include "widgets/windowregistry.h"

#include "common/paths.h"
#include "common/sql.h"
#include "platform/application.h"
#include "platform/dialogs.h"

#include <QToolButton>

namespace {
const QStringList kRowTools{"ToolButton2", "ToolButton3", "ToolButton5", "ToolButton6", "ToolButton9", "ToolButton12"};

void reportFailure(const sql::Error& e) {
    platform::Application::reportError(e.text());
}
} // namespace

// ADOyg is the dataset EmployeeService::showAll reopens, so a refresh or an add reloads these
// columns.
Tform_ygzl::Tform_ygzl(QWidget* parent)
    : MasterListWindow(QStringLiteral("ADOyg"),
                       {{"ygmc", "员工姓名", 80, ColumnSpec::Plain, true},
                        {"ygbh", "员工编号", 70, ColumnSpec::Plain, true},
                        {"csrq", "出生日期", 80, ColumnSpec::Plain, true},
                        {"xb", "性别", 40, ColumnSpec::Plain, true},
                        {"xl", "学历", 50, ColumnSpec::Plain, true},
                        {"yglb", "员工类别", 70, ColumnSpec::Plain, true},
                        {"lzrq", "入职日期", 80, ColumnSpec::Plain, true},
                        {"sfzhm", "身份证号码", 140},
                        {"sj", "手机号码", 120, ColumnSpec::Plain, true}},
                       QStringLiteral("【员工资料】"), parent) {
    setObjectName(QStringLiteral("form_ygzl"));
    setRowTools(kRowTools); // 修改, 删除, 上一, 下一, 详情 and 查询, which need a row
    setWindowTitle(QStringLiteral("员工资料"));
    connect(addTool("ToolButton1", "添加&A"), &QToolButton::clicked, this, &Tform_ygzl::ToolButton1Click);
    connect(addTool("ToolButton2", "修改&E"), &QToolButton::clicked, this, &Tform_ygzl::ToolButton2Click);
    connect(addTool("ToolButton3", "删除&D"), &QToolButton::clicked, this, &Tform_ygzl::ToolButton3Click);
    connect(addTool("ToolButton5", "上一&M", true), &QToolButton::clicked, this, &Tform_ygzl::previousRow);
    connect(addTool("ToolButton6", "下一&N"), &QToolButton::clicked, this, &Tform_ygzl::nextRow);
    connect(addTool("ToolButton12", "查询&F", true), &QToolButton::clicked, this, &Tform_ygzl::ToolButton12Click);
    connect(addTool("ToolButton9", "详情&S"), &QToolButton::clicked, this, &Tform_ygzl::ToolButton9Click);
    connect(addTool("ToolButton13", "刷新&R"), &QToolButton::clicked, this, &Tform_ygzl::ToolButton13Click);
    connect(addTool("ToolButton10", "打印&P", true), &QToolButton::clicked, this, &Tform_ygzl::ToolButton10Click);
    addPickTool("ToolButton15", "选中&N");
    addPickSeparator("ToolButton14");
    connect(addTool("ToolButton11", "退出&X"), &QToolButton::clicked, this, &Tform_ygzl::exitList);
    // 修改, 删除, 打印, the pick button and its separator start hidden.
    for (const char* hidden : {"ToolButton2", "ToolButton3", "ToolButton10", "ToolButton15", "ToolButton14"})
        widgets::setControlVisible(this, QLatin1String(hidden), false);
}

// Each target links a document caption to the one form that calls the list; the picked name goes
// into that form's ComboBox2, then focus moves to Edit5 for 损耗单 and 还货单 and to ComboBox3 for the
// rest.
QList<PickTarget> Tform_ygzl::pickTargets() const {
    const auto document = [](const char* caption, const char* caller, const char* focus) {
        PickTarget t;
        t.caption = QString::fromUtf8(caption);
        t.callers = {QLatin1String(caller)};
        t.field = QStringLiteral("ComboBox2");
        t.nextFocus = QLatin1String(focus);
        return t;
    };
    return {
        document("入库单-选择员工", "Tform_hprk", "ComboBox3"),
        document("出库单-选择员工", "Tform_hpck", "ComboBox3"),
        document("调库单-选择员工", "Tform_hptk", "ComboBox3"),
        document("借货单-选择员工", "Tform_hpjc", "ComboBox3"),
        document("损耗单-选择员工", "Tform_hpsh", "Edit5"),
        document("还货单-选择员工", "Tform_hphr", "Edit5"),
        document("退货入库单-选择员工", "Tform_hptk_rk", "ComboBox3"),
        document("退货出库单-选择员工", "Tform_hptk_ck", "ComboBox3"),
    };
}

QString Tform_ygzl::reportProject() {
    return printentry::projectFile();
}

void Tform_ygzl::ToolButton1Click() {
    // Opened by a document, the right of 员工资料 is asked for before anything can be added.
    if (!allowedOutsideMenu(isMenuMode(), QStringLiteral("N31")))
        return;
    auto* dialog = forms::get<Tform_bcyg>();
    if (!dialog)
        return;
    // The list stays disabled while the dialog is open; the status set after opening is what tells
    // the dialog to add.
    setEnabled(false);
    dialog->openForAdd(this);
    setStatus(QStringLiteral("添加记录"));
}

void Tform_ygzl::ToolButton2Click() {
    auto* dialog = forms::get<Tform_bcyg>();
    // With no dialog or an empty list nothing changes; otherwise the current row is loaded into
    // the dialog.
    if (!dialog || rowCount() == 0)
        return;
    dialog->openForModify(this, currentRecord());
    setEnabled(false);
    setStatus(QStringLiteral("修改记录"));
}

void Tform_ygzl::ToolButton9Click() {
    auto* dialog = forms::get<Tform_bcyg>();
    if (!dialog || rowCount() == 0)
        return;
    dialog->openForView(this, currentRecord());
    setEnabled(false);
    setStatus(QStringLiteral("查看记录详细情况"));
}

void Tform_ygzl::ToolButton3Click() {
    // deleteCurrent asks with this text; the lambda deletes every row holding the current row's
    // name.
    deleteCurrent(QStringLiteral("删除记录不能恢复，你确定要删除当前记录吗？"), [](const QSqlRecord& row) {
        EmployeeService(Tform_data::current()->conn()).remove(row.value("ygmc").toString());
    });
}

void Tform_ygzl::ToolButton12Click() {
    openFind(MasterFind::Kind::Employees);
}

void Tform_ygzl::ToolButton13Click() {
    // Reloads in number order; on a query failure the error is reported and the status text is
    // left as it was.
    try {
        EmployeeService::showAll(Tform_data::current(), true);
    } catch (const sql::Error& e) {
        reportFailure(e);
        return;
    }
    setStatus(QStringLiteral("刷新记录"));
}

void Tform_ygzl::ToolButton10Click() {
    // At once, without a menu and without a row test: an empty list prints an empty report.
    printentry::stampOperator();
    printentry::executeReport(this, reportProject(), QStringLiteral("reyg"));
    setStatus(printentry::printedStatus());
}

void Tform_ygzl::pickWithoutTarget() {
    // Outside a picker caption, and on an empty list, a pick only closes the list.
    setPickVisible(false);
    close();
}
