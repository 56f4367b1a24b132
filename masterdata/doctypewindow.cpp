/*
 * Shows the goods-in or goods-out document types in a fixed 99-row grid and edits them through two
 * fields and a hidden mode field. The window title decides the behaviour: captionSpec matches it
 * against captions() to find the table and, for a picker title, the calling window, its combo box
 * and the right checked before a write. 添加 and 修改 set the mode to "t" or "s", 保存 writes through
 * DocTypeService and refills the grid, and 取消 returns to browsing. In picker mode a double-click
 * hands the chosen name to the caller's box; closing refills that box and enables the caller
 * again.
 */
#include "doctypewindow.h"

#include "listwindow.h"

#include "shell/datamodule.h"
#include "shell/loginstate.h"
#include "shell/rightsgate.h"
#include "widgets/windowregistry.h"

#include "common/sql.h"
#include "platform/application.h"
#include "platform/columnfit.h"
#include "platform/dialogs.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {
// Rows are created up front, so fill writes into rows 0 to 98 and ActclearExecute only blanks
// items without removing rows.
constexpr int kTypeRows = 99; // the grid's rows below the header

void reportFailure(const sql::Error& e) {
    platform::Application::reportError(e.text());
}

// A picker's type box gets every type of its table as items; the chosen text stays.
void refillBox(QObject* caller, const QString& box, const QStringList& names) {
    // With no caller or no combo of that name, nothing is refilled.
    auto* combo = caller ? caller->findChild<QComboBox*>(box) : nullptr;
    if (!combo)
        return;
    // The current text is saved before clear() so the chosen type survives the refill. An editable
    // box gets it back as edit text; a fixed box only reselects it if the text is among the new
    // items.
    const QString text = combo->currentText();
    combo->clear();
    combo->addItems(names);
    if (combo->isEditable())
        combo->setEditText(text);
    else
        combo->setCurrentText(text);
}
} // namespace

// Menu captions put the application title in front and have no caller. Picker captions name the
// window and combo they fill, plus the right key checked before writes.
QList<Tform_djlx::CaptionSpec> Tform_djlx::captions() {
    using T = DocTypeService::Table;
    const QString title = platform::Application::title();
    return {
        {title + QStringLiteral("【入库单据类型资料】"), T::GoodsIn, {}, {}, {}},
        {title + QStringLiteral("【出库单据类型资料】"), T::GoodsOut, {}, {}, {}},
        {QStringLiteral("选择入库单据类型"), T::GoodsIn, QStringLiteral("Tform_hprk"), QStringLiteral("ComboBox5"),
         QStringLiteral("N105")},
        {QStringLiteral("选择出库单据类型"), T::GoodsOut, QStringLiteral("Tform_hpck"), QStringLiteral("ComboBox5"),
         QStringLiteral("N106")},
    };
}

std::optional<Tform_djlx::CaptionSpec> Tform_djlx::captionSpec() const {
    // The first entry whose caption equals the current title wins. A title not in the list, such
    // as the constructor's default, gives nullopt; then 保存 writes nothing and 删除 does nothing.
    for (const CaptionSpec& s : captions())
        if (s.caption == windowTitle())
            return s;
    return std::nullopt;
}

Tform_djlx::Tform_djlx(QWidget* parent) : widgets::FormWindow(parent) {
    setObjectName(QStringLiteral("form_djlx"));
    setWindowTitle(QStringLiteral("单据类型资料"));
    resize(520, 420);
    auto* layout = new QHBoxLayout(this);
    auto* left = new QVBoxLayout;
    m_grid = new QTableWidget(kTypeRows, 2, this);
    // The widths the header sets are the least: a longer type or remark widens its column.
    platform::keepColumnsFitted(m_grid);
    m_grid->setObjectName(QStringLiteral("StringGrid1"));
    // Cells are never edited in place; the fields below carry every edit.
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionMode(QAbstractItemView::ContiguousSelection);
    m_grid->horizontalHeader()->setSectionsMovable(true);
    m_grid->horizontalHeader()->setDefaultSectionSize(125);
    m_grid->verticalHeader()->setDefaultSectionSize(18);
    m_grid->verticalHeader()->hide();
    left->addWidget(m_grid, 1);

    auto* form = new QFormLayout;
    m_edit1 = new QLineEdit(this);
    m_edit1->setObjectName(QStringLiteral("Edit1"));
    m_edit2 = new QLineEdit(this);
    m_edit2->setObjectName(QStringLiteral("Edit2"));
    m_edit3 = new QLineEdit(this);
    m_edit3->setObjectName(QStringLiteral("Edit3"));
    // Edit3 stays hidden and only holds the mode letter that 保存 reads.
    m_edit3->hide();
    form->addRow(QStringLiteral("单据类型："), m_edit1);
    form->addRow(QStringLiteral("说明："), m_edit2);
    left->addLayout(form);
    layout->addLayout(left, 1);

    auto* group = new QGroupBox(QStringLiteral("操作"), this);
    auto* buttons = new QVBoxLayout(group);
    const auto button = [this, buttons, group](const char* name, const char* text) {
        auto* b = new QPushButton(QString::fromUtf8(text), group);
        b->setObjectName(QLatin1String(name));
        buttons->addWidget(b);
        return b;
    };
    m_add = button("BitBtn5", "添加&A");
    m_modify = button("BitBtn2", "修改&E");
    m_save = button("BitBtn1", "保存&S");
    m_delete = button("BitBtn3", "删除&D");
    m_cancel = button("BitBtn6", "取消&C");
    QPushButton* quit = button("BitBtn4", "退出&C");
    buttons->addStretch();
    layout->addWidget(group);
    connect(m_add, &QPushButton::clicked, this, &Tform_djlx::BitBtn5Click);
    connect(m_modify, &QPushButton::clicked, this, &Tform_djlx::BitBtn2Click);
    connect(m_save, &QPushButton::clicked, this, &Tform_djlx::BitBtn1Click);
    connect(m_delete, &QPushButton::clicked, this, &Tform_djlx::BitBtn3Click);
    connect(m_cancel, &QPushButton::clicked, this, &Tform_djlx::BitBtn6Click);
    connect(quit, &QPushButton::clicked, this, &Tform_djlx::BitBtn4Click);
    connect(m_grid, &QTableWidget::cellClicked, this, &Tform_djlx::StringGrid1Click);
    connect(m_grid, &QTableWidget::cellDoubleClicked, this, &Tform_djlx::StringGrid1DblClick);
    // Only these three widgets get the Enter handling in eventFilter.
    for (QWidget* w : {static_cast<QWidget*>(m_edit1), static_cast<QWidget*>(m_edit2), static_cast<QWidget*>(m_save)})
        w->installEventFilter(this);
    // The goods-in header is shown until a caption selects the table.
    writeHeader(DocTypeService::Table::GoodsIn);
}

bool Tform_djlx::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Enter: type name → description → 保存 → 添加.
            QWidget* next = watched == m_edit1   ? static_cast<QWidget*>(m_edit2)
                            : watched == m_edit2 ? static_cast<QWidget*>(m_save)
                                                 : static_cast<QWidget*>(m_add);
            next->setFocus();
            // Returning true consumes the key, so Enter only moves the focus.
            return true;
        }
    }
    return widgets::FormWindow::eventFilter(watched, event);
}

QString Tform_djlx::editMode() const {
    return m_edit3->text();
}

QString Tform_djlx::cell(int row, int column) const {
    // A negative row (no current cell) or a cell never filled gives empty text.
    const QTableWidgetItem* item = row >= 0 ? m_grid->item(row, column) : nullptr;
    return item ? item->text() : QString();
}

void Tform_djlx::writeHeader(DocTypeService::Table table) {
    const QString name =
        table == DocTypeService::Table::GoodsIn ? QStringLiteral("     入库单据") : QStringLiteral("     出库单据");
    m_grid->setHorizontalHeaderItem(0, new QTableWidgetItem(name));
    m_grid->setHorizontalHeaderItem(1, new QTableWidgetItem(QStringLiteral("     说明")));
    m_grid->setColumnWidth(0, 100);
    m_grid->setColumnWidth(1, 150);
}

// captionSpec reads the window title after setMode has been given the caption. A caption matching
// no entry returns before the header and grid are touched.
void Tform_djlx::openAsPicker(QWidget* caller, const QString& caption) {
    setOwnedBy(caller);
    show();
    raise();
    setMode(caption, caller);
    // The caller stays disabled until a double-click or the close of this window enables it again.
    if (caller)
        caller->setEnabled(false);
    const std::optional<CaptionSpec> captionInfo = captionSpec();
    if (!captionInfo)
        return;
    writeHeader(captionInfo->table);
    // The grid is blanked first because fill only overwrites rows it has types for. Without this,
    // types from an earlier table would remain below the new ones.
    ActclearExecute();
    fill(captionInfo->table);
}

void Tform_djlx::showEvent(QShowEvent* event) {
    // FormShow runs on every show, so reopening the window always starts in browsing state with
    // empty, disabled fields.
    widgets::FormWindow::showEvent(event);
    FormShow();
}

void Tform_djlx::FormShow() {
    m_edit1->clear();
    m_edit2->clear();
    m_add->setEnabled(true);
    m_modify->setEnabled(true);
    m_delete->setEnabled(true);
    m_save->setEnabled(false);
    m_cancel->setEnabled(false);
    m_edit1->setEnabled(false);
    m_edit2->setEnabled(false);
}

void Tform_djlx::ActclearExecute() {
    // Items are blanked, ids included, rather than removed, so the row count stays at kTypeRows.
    for (int r = 0; r < m_grid->rowCount(); ++r)
        for (int c = 0; c < m_grid->columnCount(); ++c)
            if (QTableWidgetItem* item = m_grid->item(r, c)) {
                item->setText(QString());
                item->setData(Qt::UserRole, QVariant());
            }
}

void Tform_djlx::fill(DocTypeService::Table table) {
    Tform_data* data = Tform_data::current();
    // With no data module or no connection, the grid is left as it is.
    if (!data || !data->isConnected())
        return;
    QList<DocTypeService::Row> rows;
    try {
        rows = DocTypeService(data->conn(), table).rows();
    } catch (const sql::Error& e) {
        reportFailure(e);
        return;
    }
    // Only the first 99 types have a row in the grid.
    for (int r = 0; r < rows.size() && r < kTypeRows; ++r) {
        auto* name = new QTableWidgetItem(rows.at(r).name);
        // The seq id is stored in the name cell's UserRole; 修改 reads it back as the row to change.
        name->setData(Qt::UserRole, rows.at(r).id);
        m_grid->setItem(r, 0, name);
        m_grid->setItem(r, 1, new QTableWidgetItem(rows.at(r).sm));
    }
}

void Tform_djlx::ActrkdjrefExecute() {
    fill(DocTypeService::Table::GoodsIn);
}

void Tform_djlx::ActckdjrefExecute() {
    fill(DocTypeService::Table::GoodsOut);
}

void Tform_djlx::StringGrid1Click() {
    // With no current cell, currentRow is -1 and both fields get empty text.
    const int row = m_grid->currentRow();
    m_edit1->setText(cell(row, 0));
    m_edit2->setText(cell(row, 1));
}

bool Tform_djlx::writeGranted(const CaptionSpec& captionInfo) {
    // Menu captions carry no right key, so writes there are not checked.
    if (captionInfo.rightKey.isEmpty())
        return true;
    try {
        // A database failure during the check is reported and counts as a refusal.
        return rights::check(this, captionInfo.rightKey);
    } catch (const sql::Error& e) {
        reportFailure(e);
        return false;
    }
}

void Tform_djlx::BitBtn5Click() {
    const std::optional<CaptionSpec> captionInfo = captionSpec();
    // With no known caption the fields still open, but 保存 then writes nothing.
    if (captionInfo && !writeGranted(*captionInfo))
        return;
    m_edit1->setEnabled(true);
    m_edit2->setEnabled(true);
    m_edit1->clear();
    m_edit2->clear();
    m_edit1->setFocus();
    m_add->setEnabled(false);
    m_modify->setEnabled(false);
    m_delete->setEnabled(false);
    m_save->setEnabled(true);
    m_cancel->setEnabled(true);
    // Mode letter "t" makes 保存 insert a new type.
    m_edit3->setText(QStringLiteral("t"));
}

void Tform_djlx::BitBtn2Click() {
    const std::optional<CaptionSpec> captionInfo = captionSpec();
    if (captionInfo && !writeGranted(*captionInfo))
        return;
    const int row = m_grid->currentRow();
    m_edit1->setText(cell(row, 0));
    m_edit2->setText(cell(row, 1));
    const QTableWidgetItem* item = row >= 0 ? m_grid->item(row, 0) : nullptr;
    // A blank row has no id, leaving m_editedRow invalid, so 保存 then changes no row.
    m_editedRow = item ? item->data(Qt::UserRole) : QVariant();
    m_edit1->setEnabled(true);
    m_edit2->setEnabled(true);
    m_edit1->setFocus();
    m_add->setEnabled(false);
    m_modify->setEnabled(false);
    m_delete->setEnabled(false);
    m_save->setEnabled(true);
    m_cancel->setEnabled(true);
    // Mode letter "s" makes 保存 update the remembered row.
    m_edit3->setText(QStringLiteral("s"));
}

void Tform_djlx::BitBtn1Click() {
    const QString mode = m_edit3->text();
    const std::optional<CaptionSpec> captionInfo = captionSpec();
    const bool adding = mode == QLatin1String("t");
    // An empty type name is refused in either mode. For example, 修改 on a blank row leaves Edit1
    // empty and shows the "select" message.
    if ((adding || mode == QLatin1String("s")) && m_edit1->text().isEmpty()) {
        dialogs::beep();
        dialogs::information(this, adding ? QStringLiteral("请录入要增加的单据种类！")
                                          : QStringLiteral("请选择要修改的单据种类！"));
    } else if (captionInfo && (adding || mode == QLatin1String("s"))) {
        try {
            DocTypeService service(Tform_data::current()->conn(), captionInfo->table);
            if (adding)
                service.add(m_edit1->text(), m_edit2->text());
            else if (m_editedRow.isValid())
                service.modify(m_editedRow, m_edit1->text(), m_edit2->text());
        } catch (const sql::Error& e) {
            reportFailure(e);
        }
        // The grid is refilled even after a failed write, so it always shows what the table holds.
        ActclearExecute();
        fill(captionInfo->table);
    }
    // Every path, whether refused, failed or written, ends back in browsing state.
    BitBtn6Click();
}

void Tform_djlx::BitBtn6Click() {
    m_add->setEnabled(true);
    m_modify->setEnabled(true);
    m_delete->setEnabled(true);
    m_save->setEnabled(false);
    m_cancel->setEnabled(false);
    m_edit1->setEnabled(false);
    m_edit2->setEnabled(false);
    m_edit1->clear();
    m_edit2->clear();
    m_edit3->clear();
    // Forgetting the row stops a later 保存 from writing to a row chosen earlier.
    m_editedRow = QVariant();
}

void Tform_djlx::BitBtn3Click() {
    const std::optional<CaptionSpec> captionInfo = captionSpec();
    // Unlike 添加 and 修改, deleting requires a known caption.
    if (!captionInfo || !writeGranted(*captionInfo))
        return;
    try {
        // Deletes by the name shown in the current row, so every type with that name is removed.
        DocTypeService(Tform_data::current()->conn(), captionInfo->table).remove(cell(m_grid->currentRow(), 0));
    } catch (const sql::Error& e) {
        reportFailure(e);
        return;
    }
    ActclearExecute();
    fill(captionInfo->table);
}

void Tform_djlx::StringGrid1DblClick() {
    const QString name = cell(m_grid->currentRow(), 0);
    // Blank rows cannot be picked.
    if (name.isEmpty()) {
        dialogs::beep();
        dialogs::information(this, QStringLiteral("选择不可以为空！"));
        return;
    }
    const std::optional<CaptionSpec> captionInfo = captionSpec();
    // Menu captions have no caller, so a double-click there only closes the window.
    if (captionInfo && !captionInfo->caller.isEmpty()) {
        QObject* caller = forms::object(captionInfo->caller);
        writeControl(caller, captionInfo->box, name);
        if (QWidget* w = forms::window(captionInfo->caller))
            w->setEnabled(true);
    }
    close();
}

void Tform_djlx::BitBtn4Click() {
    close();
}

void Tform_djlx::closeEvent(QCloseEvent* event) {
    // The spec is read before the base close handler runs, and the result is kept for use after
    // it.
    const std::optional<CaptionSpec> captionInfo = captionSpec();
    widgets::FormWindow::closeEvent(event);
    // A refused close leaves the caller disabled and its box unchanged.
    if (!event->isAccepted())
        return;
    if (captionInfo && !captionInfo->caller.isEmpty()) {
        try {
            // The caller's type box gets the table's current names, so types added while picking
            // appear there.
            refillBox(forms::object(captionInfo->caller), captionInfo->box,
                      DocTypeService(Tform_data::current()->conn(), captionInfo->table).names());
        } catch (const sql::Error& e) {
            reportFailure(e);
        }
        if (QWidget* w = forms::window(captionInfo->caller))
            w->setEnabled(true);
    } else if (QWidget* main = mainWidget()) {
        main->setEnabled(true);
    }
}
