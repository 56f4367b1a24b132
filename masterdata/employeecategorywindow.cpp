/*
 * Lists the employee categories in a two-column model and edits one row at a time, opened either
 * from the menu or as the employee dialog's 员工类别详情 window. Edits happen on a pending row of the
 * model itself. The name and remark fields and the grid cells are kept in step through rowEdited
 * and showRow, with m_syncing stopping each from triggering the other. 添加 appends a blank pending
 * row, 修改 marks the current row, 保存 writes through EmployeeCategoryService and reloads, and 取消
 * drops the pending row by reloading. Writes from the dialog caption need right N30, and closing
 * from there asks the employee dialog to refill its categories.
 */
#include "employeecategorywindow.h"

#include "shell/datamodule.h"
#include "shell/rightsgate.h"
#include "widgets/windowregistry.h"

#include "common/sql.h"
#include "platform/application.h"
#include "platform/dialogs.h"

#include <QCloseEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

namespace {
// fromDialog compares the window title with this text to decide whether the window was opened from
// the employee dialog.
const QString kDialogCaption = QStringLiteral("员工类别详情");

void reportFailure(const sql::Error& e) {
    platform::Application::reportError(e.text());
}
} // namespace

Tform_yglb::Tform_yglb(QWidget* parent) : widgets::FormWindow(parent) {
    setObjectName(QStringLiteral("form_yglb"));
    setWindowTitle(QStringLiteral("员工类别资料"));
    resize(480, 380);
    auto* layout = new QHBoxLayout(this);
    auto* left = new QVBoxLayout;

    m_model = new QStandardItemModel(0, 2, this);
    m_model->setHorizontalHeaderLabels({QStringLiteral("员工类别"), QStringLiteral("备注")});
    m_model->horizontalHeaderItem(0)->setTextAlignment(Qt::AlignCenter);
    m_grid = new QTableView(this);
    m_grid->setObjectName(QStringLiteral("DBGrid1"));
    m_grid->setModel(m_model);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setColumnWidth(0, 80);
    m_grid->setColumnWidth(1, 250);
    m_grid->verticalHeader()->setDefaultSectionSize(22);
    left->addWidget(m_grid, 1);

    auto* form = new QFormLayout;
    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("DBEdit1"));
    m_remark = new QPlainTextEdit(this);
    m_remark->setObjectName(QStringLiteral("DBMemo1"));
    m_remark->setFixedHeight(60);
    form->addRow(QStringLiteral("员工类别："), m_name);
    form->addRow(QStringLiteral("备注："), m_remark);
    left->addLayout(form);
    layout->addLayout(left, 1);

    auto* buttons = new QVBoxLayout;
    const auto button = [this, buttons](const char* name, const char* text) {
        auto* b = new QPushButton(QString::fromUtf8(text), this);
        b->setObjectName(QLatin1String(name));
        buttons->addWidget(b);
        return b;
    };
    m_add = button("BitBtn1", "添加&A");
    m_modify = button("BitBtn2", "修改&E");
    m_save = button("BitBtn3", "保存&S");
    m_delete = button("BitBtn5", "删除&D");
    m_cancel = button("BitBtn6", "取消&C");
    QPushButton* quit = button("BitBtn4", "退出&X");
    buttons->addStretch();
    layout->addLayout(buttons);
    connect(m_add, &QPushButton::clicked, this, &Tform_yglb::BitBtn1Click);
    connect(m_modify, &QPushButton::clicked, this, &Tform_yglb::BitBtn2Click);
    connect(m_save, &QPushButton::clicked, this, &Tform_yglb::BitBtn3Click);
    connect(m_delete, &QPushButton::clicked, this, &Tform_yglb::BitBtn5Click);
    connect(m_cancel, &QPushButton::clicked, this, &Tform_yglb::BitBtn6Click);
    connect(quit, &QPushButton::clicked, this, &Tform_yglb::BitBtn4Click);
    // Esc presses 修改, as the window always had it.
    connect(new QShortcut(QKeySequence(Qt::Key_Escape), this), &QShortcut::activated, this, &Tform_yglb::BitBtn2Click);
    // Enter in the name moves to the remark.
    connect(m_name, &QLineEdit::returnPressed, m_remark, qOverload<>(&QWidget::setFocus));

    // The fields follow the current row only while browsing; during an edit they stay on the
    // pending row.
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                if (m_mode == Mode::Browsing)
                    showRow(current.row());
            });
    connect(m_name, &QLineEdit::textEdited, this, &Tform_yglb::rowEdited);
    connect(m_remark, &QPlainTextEdit::textChanged, this, &Tform_yglb::rowEdited);
    connect(m_model, &QStandardItemModel::itemChanged, this, [this](QStandardItem* item) {
        // A grid edit of the pending row shows in the fields.
        if (!m_syncing && m_mode != Mode::Browsing && item->row() == m_pendingRow)
            showRow(m_pendingRow);
    });
    setBrowsing();
}

bool Tform_yglb::fromDialog() const {
    return windowTitle() == kDialogCaption;
}

bool Tform_yglb::writeGranted() {
    if (!fromDialog())
        return true;
    try {
        // A database failure during the check is reported and counts as a refusal.
        return rights::check(this, QStringLiteral("N30"));
    } catch (const sql::Error& e) {
        reportFailure(e);
        return false;
    }
}

int Tform_yglb::currentRow() const {
    // An invalid or stale current index falls back to row 0, and to -1 only when the list is
    // empty. With 3 rows and no current index the result is 0.
    const int r = m_grid->currentIndex().row();
    if (r >= 0 && r < m_model->rowCount())
        return r;
    return m_model->rowCount() > 0 ? 0 : -1;
}

void Tform_yglb::setCurrentRow(int row) {
    // Out-of-range rows are ignored. Otherwise both the current index and the row selection move.
    if (row < 0 || row >= m_model->rowCount())
        return;
    m_grid->setCurrentIndex(m_model->index(row, 0));
    m_grid->selectRow(row);
}

void Tform_yglb::reload() {
    const int row = currentRow();
    // m_syncing blocks the itemChanged and edit handlers while rows are removed and appended.
    m_syncing = true;
    m_model->removeRows(0, m_model->rowCount());
    Tform_data* data = Tform_data::current();
    if (data && data->isConnected()) {
        try {
            for (const EmployeeCategoryService::Row& r : EmployeeCategoryService(data->conn()).rows()) {
                auto* name = new QStandardItem(r.yglb);
                name->setData(r.id, Qt::UserRole);
                auto* remark = new QStandardItem(r.bz);
                // Cells stay read-only until setEditing opens the pending row.
                name->setEditable(false);
                remark->setEditable(false);
                m_model->appendRow({name, remark});
            }
        } catch (const sql::Error& e) {
            reportFailure(e);
        }
    }
    m_syncing = false;
    // The old row is clamped to the new count. Row 5 with 3 rows left becomes row 2. With no rows,
    // qMin gives -1 and qMax gives 0, which setCurrentRow ignores.
    setCurrentRow(qMax(0, qMin(row, m_model->rowCount() - 1))); // an empty list keeps row 0
    // With no rows, currentRow is -1 and both fields are cleared.
    showRow(currentRow());
}

void Tform_yglb::syncData() {
    // The data module's category query follows every write (the menu command looks at its rows).
    if (Tform_data* data = Tform_data::current())
        data->rerun(QStringLiteral("ADOyglb"));
}

void Tform_yglb::showRow(int row) {
    // The flag stops the remark's textChanged from copying these values back into the model.
    m_syncing = true;
    const bool valid = row >= 0 && row < m_model->rowCount();
    m_name->setText(valid ? m_model->item(row, 0)->text() : QString());
    m_remark->setPlainText(valid ? m_model->item(row, 1)->text() : QString());
    m_syncing = false;
}

void Tform_yglb::rowEdited() {
    // Edits are copied only into the pending row; m_pendingRow is -1 while browsing.
    if (m_syncing || m_mode == Mode::Browsing || m_pendingRow < 0)
        return;
    m_syncing = true;
    m_model->item(m_pendingRow, 0)->setText(m_name->text());
    m_model->item(m_pendingRow, 1)->setText(m_remark->toPlainText());
    m_syncing = false;
}

void Tform_yglb::setBrowsing() {
    m_mode = Mode::Browsing;
    m_pendingRow = -1;
    m_add->setEnabled(true);
    m_modify->setEnabled(true);
    m_delete->setEnabled(true);
    m_save->setEnabled(false);
    m_cancel->setEnabled(false);
    m_name->setReadOnly(true);
    m_remark->setReadOnly(true);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
}

void Tform_yglb::setEditing(Mode mode, int row) {
    m_mode = mode;
    m_pendingRow = row;
    // Only the pending row's cells become editable; the edit triggers set below let the grid type
    // into them directly.
    for (int c = 0; c < 2; ++c)
        m_model->item(row, c)->setEditable(true);
    // m_mode is already set, so the currentRowChanged fired here does not refill the fields;
    // showRow does that explicitly.
    setCurrentRow(row);
    showRow(row);
    m_add->setEnabled(false);
    m_modify->setEnabled(false);
    m_delete->setEnabled(false);
    m_save->setEnabled(true);
    m_cancel->setEnabled(true);
    m_name->setReadOnly(false);
    m_remark->setReadOnly(false);
    m_grid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                            QAbstractItemView::AnyKeyPressed);
    m_name->setFocus();
}

void Tform_yglb::showEvent(QShowEvent* event) {
    widgets::FormWindow::showEvent(event);
    // Every show reads the categories from the database again.
    reload();
}

void Tform_yglb::openFromDialog(QWidget* dialog) {
    setOwnedBy(dialog);
    show();
    raise();
    // The window gets the dialog caption here, which fromDialog and writeGranted then rely on.
    setMode(kDialogCaption, dialog);
    if (dialog)
        dialog->setEnabled(false);
    // Any edit left pending from an earlier opening is dropped. Then 修改 and 删除 are enabled only if
    // rows exist.
    BitBtn6Click();
    const bool rows = m_model->rowCount() > 0;
    m_modify->setEnabled(rows);
    m_delete->setEnabled(rows);
}

void Tform_yglb::BitBtn1Click() {
    if (!writeGranted())
        return;
    // The new row has no id in UserRole; 保存 chooses insert by the mode, not by this id.
    auto* name = new QStandardItem;
    name->setData(QVariant(), Qt::UserRole);
    m_model->appendRow({name, new QStandardItem});
    setEditing(Mode::Adding, m_model->rowCount() - 1);
}

void Tform_yglb::BitBtn2Click() {
    // The Esc shortcut reaches this slot too, so it does nothing while editing or while 修改 is
    // disabled.
    if (m_mode != Mode::Browsing || !m_modify->isEnabled())
        return;
    if (m_model->rowCount() == 0) {
        dialogs::beep();
        dialogs::information(this, QStringLiteral("没有记录可以修改！"));
        return;
    }
    if (!writeGranted())
        return;
    setEditing(Mode::Modifying, currentRow());
}

void Tform_yglb::BitBtn3Click() {
    if (m_mode == Mode::Browsing || m_pendingRow < 0)
        return;
    // The fields are copied into the model first, so the values saved are the ones shown in the
    // fields.
    rowEdited();
    const QString name = m_model->item(m_pendingRow, 0)->text();
    const QString remark = m_model->item(m_pendingRow, 1)->text();
    if (name.isEmpty()) {
        dialogs::beep();
        dialogs::information(this, QStringLiteral("员工类别名称不可为空！"));
        m_name->setFocus();
        return;
    }
    try {
        EmployeeCategoryService service(Tform_data::current()->conn());
        if (m_mode == Mode::Adding) {
            // A duplicate name keeps the window in adding mode with the pending row, so the name
            // can be changed and saved again.
            if (service.add(name, remark) == EmployeeCategoryService::Result::Duplicate) {
                dialogs::beep();
                dialogs::information(this, QStringLiteral("已经存在此员工类别名称！"));
                m_name->setFocus();
                return;
            }
        } else {
            service.modify(m_model->item(m_pendingRow, 0)->data(Qt::UserRole), name, remark);
        }
        // The data module's query is refreshed only after a successful write. A failure returns
        // with the pending row still open.
        syncData();
    } catch (const sql::Error& e) {
        reportFailure(e);
        return;
    }
    // The pending index is kept because setBrowsing clears it, and the saved row is reselected
    // after the reload. An index past the reloaded rows is ignored by setCurrentRow.
    const int row = m_pendingRow;
    setBrowsing();
    reload();
    setCurrentRow(row);
    showRow(currentRow());
}

void Tform_yglb::BitBtn5Click() {
    if (m_model->rowCount() == 0) {
        dialogs::beep();
        dialogs::information(this, QStringLiteral("没有可删除记录！"));
        return;
    }
    if (!writeGranted())
        return;
    dialogs::beep();
    if (!dialogs::confirm(this, QStringLiteral("删除记录不可恢复，你确定要删除选定的记录")))
        return;
    try {
        EmployeeCategoryService(Tform_data::current()->conn())
            .remove(m_model->item(currentRow(), 0)->data(Qt::UserRole));
        syncData();
    } catch (const sql::Error& e) {
        reportFailure(e);
        return;
    }
    reload();
    if (m_model->rowCount() == 0) {
        m_modify->setEnabled(false);
        m_delete->setEnabled(false);
    }
}

void Tform_yglb::BitBtn6Click() {
    // A pending row, added or edited, is dropped: the rows are read again.
    const bool pending = m_mode != Mode::Browsing;
    setBrowsing();
    if (pending)
        reload();
}

void Tform_yglb::BitBtn4Click() {
    close();
}

void Tform_yglb::closeEvent(QCloseEvent* event) {
    const bool dialog = fromDialog();
    // A pending edit is dropped before closing, even if the close is then refused.
    BitBtn6Click();
    widgets::FormWindow::closeEvent(event);
    if (!event->isAccepted())
        return;
    // The employee dialog that opened this list takes the categories again (reached by name: it uses this list).
    if (dialog)
        if (QObject* employee = forms::object(QStringLiteral("Tform_bcyg")))
            QMetaObject::invokeMethod(employee, "fillCategories");
}
