/*
 * Builds the partner list window on the ADOgys dataset: a grid of seven columns whose header reads
 * its titles from a proxy, so they can follow the ticked kind, and a tool bar whose row tools are
 * enabled only when the list has rows. Each show reopens the dataset for the kind ticked in the
 * main window; a document can instead open it as a picker over all partners. Add, modify and view
 * go to the shared Tform_bcdw dialog with this list disabled. Writes made outside the menu first
 * ask for the kind's menu right, N18 or N19, and the print tools hand a job to printentry.
 */
#include "partnerlistwindow.h"

#include "finddialog.h"
#include "masterfind.h"
#include "partnerdialog.h"

#include "shell/datamodule.h"
#include "shell/mainwindow.h"
#include "widgets/windowregistry.h"

#include "common/sql.h"
#include "platform/application.h"
#include "platform/dialogs.h"
#include "platform/launcher.h"

#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QMenu>
#include <QTableView>
#include <QToolButton>

namespace {

// The tools named here are the ones setRowTools switches with the row count.
const QStringList kRowTools{"ToolButton2", "ToolButton3", "ToolButton5", "ToolButton6", "ToolButton9", "ToolButton12"};

// The grid's header reads its titles here, so that the kind (or a document picker) can retitle the columns.
class TitledColumns : public QIdentityProxyModel {
public:
    TitledColumns(const QStringList* titles, QObject* parent) : QIdentityProxyModel(parent), m_titles(titles) {}
    // Only horizontal display titles come from the list, and only for sections it covers; any
    // other section, orientation or role goes to the grid's model.
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section < m_titles->size())
            return m_titles->at(section);
        return QIdentityProxyModel::headerData(section, orientation, role);
    }

private:
    // Points at a list the window owns; the proxy never copies it, so a title change is seen at
    // the next header read.
    const QStringList* m_titles;
};

void reportFailure(const sql::Error& e) {
    platform::Application::reportError(e.text());
}

} // namespace

Tform_gyszl::Tform_gyszl(QWidget* parent)
    : MasterListWindow(QStringLiteral("ADOgys"),
                       {{"dwjc", "供应商简称", 80, ColumnSpec::Plain, true},
                        {"dwbh", "供应商编号", 80, ColumnSpec::Plain, true},
                        {"qc", "供应商全称", 140},
                        {"nsr", "联系人", 64, ColumnSpec::Plain, true},
                        {"sj", "手机", 80},
                        {"tel", "电话", 80},
                        {"fax", "传真", 80}},
                       QStringLiteral("【供应商资料】"), parent) {
    setObjectName(QStringLiteral("form_gyszl"));
    setRowTools(kRowTools); // 修改, 删除, 上一, 下一, 详情 and 查询, which need a row
    setWindowTitle(QStringLiteral("供应商和客户资料"));
    // Seven titles, one per column spec above; setTitles rewrites only the first three.
    m_titleTexts = {QStringLiteral("供应商简称"), QStringLiteral("供应商编号"), QStringLiteral("供应商全称"),
                    QStringLiteral("联系人"),     QStringLiteral("手机"),       QStringLiteral("电话"),
                    QStringLiteral("传真")};
    m_titles = new TitledColumns(&m_titleTexts, this);
    m_titles->setSourceModel(grid()->model());
    // Only the header reads through the proxy; the grid's rows stay on the source model.
    grid()->horizontalHeader()->setModel(m_titles);

    connect(addTool("ToolButton1", "添加&A"), &QToolButton::clicked, this, &Tform_gyszl::ToolButton1Click);
    connect(addTool("ToolButton2", "修改&E"), &QToolButton::clicked, this, &Tform_gyszl::ToolButton2Click);
    connect(addTool("ToolButton3", "删除&D"), &QToolButton::clicked, this, &Tform_gyszl::ToolButton3Click);
    connect(addTool("ToolButton5", "上一&M", true), &QToolButton::clicked, this, &Tform_gyszl::previousRow);
    connect(addTool("ToolButton6", "下一&N"), &QToolButton::clicked, this, &Tform_gyszl::nextRow);
    connect(addTool("ToolButton12", "查询&F", true), &QToolButton::clicked, this, &Tform_gyszl::ToolButton12Click);
    connect(addTool("ToolButton9", "详情&S"), &QToolButton::clicked, this, &Tform_gyszl::ToolButton9Click);
    connect(addTool("ToolButton13", "刷新&R"), &QToolButton::clicked, this, &Tform_gyszl::ToolButton13Click);

    QToolButton* print = addTool("ToolButton10", "打印&P", true);
    print->setPopupMode(QToolButton::MenuButtonPopup);
    auto* printMenu = new QMenu(print);
    printMenu->setObjectName(QStringLiteral("PopupMenu1"));
    QAction* standard = printMenu->addAction(QStringLiteral("标准报表"));
    standard->setObjectName(QStringLiteral("N1"));
    QAction* design = printMenu->addAction(QStringLiteral("报表设置"));
    design->setObjectName(QStringLiteral("N2"));
    print->setMenu(printMenu);
    connect(print, &QToolButton::clicked, this, &Tform_gyszl::ToolButton10Click);
    connect(printMenu, &QMenu::aboutToShow, this, &Tform_gyszl::PopupMenu1Popup);
    connect(standard, &QAction::triggered, this, &Tform_gyszl::N1Click);
    connect(design, &QAction::triggered, this, &Tform_gyszl::N2Click);

    addPickTool("ToolButton15", "选中&N");
    connect(addTool("ToolButton11", "退出&X", true), &QToolButton::clicked, this, &Tform_gyszl::exitList);
    // Modify, delete, print and pick start hidden.
    for (const char* hidden : {"ToolButton2", "ToolButton3", "ToolButton10", "ToolButton15"})
        widgets::setControlVisible(this, QLatin1String(hidden), false);
}

// The header reads the title texts of this window: it must stop before they go, since hiding the grid while the
// window is torn down asks the header for its size again.
Tform_gyszl::~Tform_gyszl() {
    delete m_titles;
}

QList<PickTarget> Tform_gyszl::pickTargets() const {
    // Each picker fills ComboBox1 of the calling document and moves focus to ComboBox2.
    const auto document = [](const char* caption, const char* caller) {
        PickTarget t;
        t.caption = QString::fromUtf8(caption);
        t.callers = {QLatin1String(caller)};
        t.field = QStringLiteral("ComboBox1");
        t.nextFocus = QStringLiteral("ComboBox2");
        return t;
    };
    return {
        document("入库单-选择往来单位", "Tform_hprk"),    document("出库单-选择往来单位", "Tform_hpck"),
        document("借货单-选择借货单位", "Tform_hpjc"),    document("还货单-选择还货单位", "Tform_hphr"),
        document("退货入库单-选择客户", "Tform_hptk_rk"), document("退货出库单-选择供应商", "Tform_hptk_ck"),
    };
}

bool Tform_gyszl::menuMode() const {
    // True only when the window title is the application title followed by 【供应商资料】 or 【客户资料】.
    const QString title = platform::Application::title();
    return windowTitle() == title + QStringLiteral("【供应商资料】") ||
           windowTitle() == title + QStringLiteral("【客户资料】");
}

std::optional<PartnerKind> Tform_gyszl::tickedKind() {
    return tickedPartnerKind();
}

void Tform_gyszl::setTitles(const QString& stem) {
    m_titleTexts[0] = stem + QStringLiteral("简称");
    m_titleTexts[1] = stem + QStringLiteral("编号");
    m_titleTexts[2] = stem + QStringLiteral("全称");
    // Example: stem 客户 gives 客户简称, 客户编号 and 客户全称; the signal makes the header repaint sections 0
    // to 2 from the changed list.
    emit m_titles->headerDataChanged(Qt::Horizontal, 0, 2);
}

QString Tform_gyszl::columnTitle(int column) const {
    return m_titles->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
}

void Tform_gyszl::openForDocument(QWidget* caller, const QString& caption) {
    if (caller)
        caller->setEnabled(false);
    setOwnedBy(caller);
    // show() runs FormShow, which lists only the ticked kind; showAll and the 单位 titles come
    // afterwards so they replace what FormShow set.
    show();
    try {
        PartnerService::showAll(Tform_data::current());
    } catch (const sql::Error& e) {
        reportFailure(e);
    }
    setTitles(QStringLiteral("单位"));
    openAsPicker(caller, caption);
}

void Tform_gyszl::showEvent(QShowEvent* event) {
    MasterListWindow::showEvent(event);
    FormShow();
}

void Tform_gyszl::FormShow() {
    try {
        Tform_data* data = Tform_data::current();
        if (!data || !dataset())
            throw sql::Error(QStringLiteral("no data module"));
        const std::optional<PartnerKind> kind = tickedKind();
        if (kind)
            setTitles(*kind == PartnerKind::Supplier ? QStringLiteral("供应商") : QStringLiteral("客户"));
        // With neither kind ticked the list selects the empty kind, so it shows nothing.
        data->reopen(datasetName(), PartnerService::kindStatement(false),
                     {kind ? PartnerService::listKind(*kind) : QString()});
        setRowToolsEnabled(rowCount() > 0);
        grid()->setColumnWidth(3, 64);
        setStatus(QStringLiteral("就绪..."));
    } catch (...) {
        // Any failure, including a missing data module or dataset, ends in showFailed rather than
        // leaving the exception to the show event.
        showFailed();
    }
}

void Tform_gyszl::ToolButton1Click() {
    const std::optional<PartnerKind> kind = tickedKind();
    // Without a ticked kind there is no kind to add, so nothing happens.
    if (!kind)
        return;
    // Opened by a document, the right of the kind's menu command is asked for before anything can be added.
    if (!allowedOutsideMenu(menuMode(), *kind == PartnerKind::Supplier ? QStringLiteral("N18") : QStringLiteral("N19")))
        return;
    auto* dialog = forms::get<Tform_bcdw>();
    if (!dialog)
        return;
    setEnabled(false);
    dialog->openForAdd(this, *kind);
    setStatus(QStringLiteral("添加记录"));
}

QString Tform_gyszl::rowRightKey() const {
    // Example: a row whose bs equals the customer prefix in any letter case asks for N19, any
    // other row N18; with no rows the ticked kind decides, and with none ticked it is N18.
    if (rowCount() > 0)
        return currentRecord().value("bs").toString().compare(PartnerService::prefix(PartnerKind::Customer),
                                                              Qt::CaseInsensitive) == 0
                   ? QStringLiteral("N19")
                   : QStringLiteral("N18");
    return tickedKind() == PartnerKind::Customer ? QStringLiteral("N19") : QStringLiteral("N18");
}

void Tform_gyszl::ToolButton2Click() {
    // Outside the menu the row's own kind names the right: suppliers N18, customers N19.
    if (!allowedOutsideMenu(menuMode(), rowRightKey()))
        return;
    // The right is checked on the row's kind, while the dialog is opened with the ticked kind,
    // which sets its labels and the kind the save uses.
    const std::optional<PartnerKind> kind = tickedKind();
    auto* dialog = forms::get<Tform_bcdw>();
    if (!dialog || !kind || rowCount() == 0)
        return;
    dialog->openForModify(this, *kind, currentRecord());
    setEnabled(false);
    setStatus(QStringLiteral("修改记录"));
}

void Tform_gyszl::ToolButton9Click() {
    auto* dialog = forms::get<Tform_bcdw>();
    if (!dialog || rowCount() == 0)
        return;
    // Viewing asks no right and needs no tick; with none ticked the dialog uses the supplier
    // labels.
    dialog->openForView(this, tickedKind().value_or(PartnerKind::Supplier), currentRecord());
    setEnabled(false);
    setStatus(QStringLiteral("查看记录详细情况"));
}

void Tform_gyszl::ToolButton3Click() {
    if (!allowedOutsideMenu(menuMode(), rowRightKey()))
        return;
    deleteCurrent(QStringLiteral("删除记录不能恢复，你确定要删除当前记录吗？"), [](const QSqlRecord& row) {
        // The row is removed by its bs and its short name dwjc.
        PartnerService(Tform_data::current()->conn()).remove(row.value("bs").toString(), row.value("dwjc").toString());
    });
}

void Tform_gyszl::ToolButton12Click() {
    openFind(MasterFind::Kind::Partners);
}

void Tform_gyszl::ToolButton13Click() {
    const std::optional<PartnerKind> kind = tickedKind();
    try {
        // With no kind ticked nothing is reopened, yet the status still reads 刷新记录; a failed
        // reopen reports the error and leaves the status unchanged.
        if (kind)
            PartnerService::showKind(Tform_data::current(), *kind, true);
    } catch (const sql::Error& e) {
        reportFailure(e);
        return;
    }
    setStatus(QStringLiteral("刷新记录"));
}

void Tform_gyszl::pickWithoutTarget() {
    // Outside a picker caption, and on an empty list, a pick only closes the list.
    setPickVisible(false);
    close();
}

void Tform_gyszl::ToolButton10Click() {
    printentry::showFaceHint(this);
}

void Tform_gyszl::PopupMenu1Popup() {
    printentry::stampOperator();
}

printentry::Job Tform_gyszl::printJob() const {
    // The report key, action name and dataset sent to printentry for both the standard report and
    // its settings.
    return {QStringLiteral("regys"), QStringLiteral("ActwldwExecute"), datasetName(), {}, printentry::Rows::MasterList};
}

void Tform_gyszl::N1Click() {
    // The status changes only when printentry reports the report ran.
    if (printentry::runStandardReport(this, printJob()))
        setStatus(printentry::standardModeStatus());
}

void Tform_gyszl::N2Click() {
    if (printentry::runReportSettings(this, printJob()))
        setStatus(printentry::designModeStatus());
}
