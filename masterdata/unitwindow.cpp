/*
 * Shows and edits the units of measure held in the data module's ADOjldw dataset. UnitRowsModel
 * lays one pending row over that dataset: either a new row after the stored ones or a stored row
 * being renamed. Tform_jldw shows that row in the grid and in DBEdit1 and keeps the two in step.
 * 添加 and 修改 start the pending row, 保存 hands its text to UnitService and reopens the dataset, 取消
 * and closing drop it, and 删除 deletes the current row after a question. While a row is pending,
 * the grid cursor is held on it.
 */
#include "unitwindow.h"

#include "unitservice.h"

#include "shell/datamodule.h"
#include "shell/loginstate.h"

#include "common/sql.h"
#include "platform/application.h"
#include "platform/dialogs.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlRecord>
#include <QTableView>
#include <QVBoxLayout>

namespace {
// Names the dataset that is bound as the grid's source and reopened after each write.
const QString kDataset = QStringLiteral("ADOjldw");
}

UnitRowsModel::UnitRowsModel(QObject* parent) : QAbstractTableModel(parent) {}

// A new source is swapped in inside a reset. That reset drops any pending row and moves the reset
// forwarding to the new source, so the view follows when the dataset is reopened.
void UnitRowsModel::setSource(sql::ListModel* source) {
    if (source == m_source)
        return;
    beginResetModel();
    for (const auto& c : std::as_const(m_connections))
        disconnect(c);
    m_connections.clear();
    m_source = source;
    m_pending = None;
    if (source) {
        m_connections << connect(source, &QAbstractItemModel::modelAboutToBeReset, this,
                                 &UnitRowsModel::beginResetModel);
        m_connections << connect(source, &QAbstractItemModel::modelReset, this, &UnitRowsModel::endResetModel);
    }
    endResetModel();
}

int UnitRowsModel::storedRows() const {
    return m_source ? m_source->rowCount() : 0;
}

qint64 UnitRowsModel::seqOf(int row) const {
    // -1 for any row without a stored record, the appended pending row included.
    return row >= 0 && row < storedRows() ? m_source->record(row).value(QStringLiteral("seq")).toLongLong() : -1;
}

QString UnitRowsModel::nameOf(int row) const {
    if (hasPending() && row == pendingRow())
        return m_text;
    return row >= 0 && row < storedRows() ? m_source->record(row).value(QStringLiteral("jldw")).toString() : QString();
}

int UnitRowsModel::pendingRow() const {
    // An appended row sits just after the stored ones, so with 3 stored rows it is row 3; an
    // edited row keeps its own index.
    return m_pending == Appended ? storedRows() : m_pending == Edited ? m_row : -1;
}

// Any earlier pending row is dropped first, so at most one exists.
void UnitRowsModel::appendPending() {
    dropPending();
    const int row = storedRows();
    beginInsertRows(QModelIndex(), row, row);
    m_pending = Appended;
    m_text.clear();
    endInsertRows();
}

// An out-of-range row leaves nothing pending; otherwise the stored name seeds the text.
void UnitRowsModel::editPending(int row) {
    dropPending();
    if (row < 0 || row >= storedRows())
        return;
    m_pending = Edited;
    m_row = row;
    m_text = nameOf(row);
    emit dataChanged(index(row, 0), index(row, 0));
}

void UnitRowsModel::setPendingText(const QString& text) {
    // Equal text returns early, which stops the echo between DBEdit1 and the grid when each one
    // updates the other.
    if (!hasPending() || text == m_text)
        return;
    m_text = text;
    const int row = pendingRow();
    emit dataChanged(index(row, 0), index(row, 0));
    emit pendingTextChanged(text);
}

void UnitRowsModel::dropPending() {
    // m_pending is cleared between beginRemoveRows and endRemoveRows, so rowCount already excludes
    // the row when the view asks. An edited row only needs repainting with its stored name.
    if (m_pending == Appended) {
        const int row = storedRows();
        beginRemoveRows(QModelIndex(), row, row);
        m_pending = None;
        endRemoveRows();
    } else if (m_pending == Edited) {
        const int row = m_row;
        m_pending = None;
        emit dataChanged(index(row, 0), index(row, 0));
    }
    m_pending = None;
    m_row = -1;
    m_text.clear();
}

int UnitRowsModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : storedRows() + (m_pending == Appended ? 1 : 0);
}

int UnitRowsModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : 1;
}

QVariant UnitRowsModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    return nameOf(index.row());
}

bool UnitRowsModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    // Grid typing reaches the same setPendingText as DBEdit1, so both show one text.
    if (!index.isValid() || role != Qt::EditRole || !hasPending() || index.row() != pendingRow())
        return false;
    setPendingText(value.toString());
    return true;
}

Qt::ItemFlags UnitRowsModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    // Only the pending row takes typing, so a grid edit is dropped by 取消 with it.
    if (index.isValid() && hasPending() && index.row() == pendingRow())
        f |= Qt::ItemIsEditable;
    return f;
}

QVariant UnitRowsModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Horizontal)
        return section == 0 ? QVariant(QStringLiteral("计量单位")) : QVariant();
    return section + 1;
}

Tform_jldw::Tform_jldw(QWidget* parent) : widgets::FormWindow(parent) {
    setObjectName(QStringLiteral("form_jldw"));
    setWindowTitle(QStringLiteral("计量单位资料"));
    resize(360, 380);
    auto* layout = new QHBoxLayout(this);
    auto* left = new QVBoxLayout;
    m_rows = new UnitRowsModel(this);
    m_grid = new QTableView(this);
    m_grid->setObjectName(QStringLiteral("DBGrid1"));
    m_grid->setModel(m_rows);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    // Typing starts an edit, but flags lets only the pending row be edited.
    m_grid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                            QAbstractItemView::AnyKeyPressed);
    m_grid->setColumnWidth(0, 80);
    m_grid->verticalHeader()->setDefaultSectionSize(22);
    left->addWidget(m_grid, 1);
    auto* field = new QHBoxLayout;
    field->addWidget(new QLabel(QStringLiteral("计量单位："), this));
    m_edit1 = new QLineEdit(this);
    m_edit1->setObjectName(QStringLiteral("DBEdit1"));
    m_edit1->setReadOnly(true);
    field->addWidget(m_edit1, 1);
    left->addLayout(field);
    layout->addLayout(left, 1);

    auto* right = new QVBoxLayout;
    const auto button = [this, right](const char* name, const char* caption) {
        auto* b = new QPushButton(QString::fromUtf8(caption), this);
        b->setObjectName(QLatin1String(name));
        right->addWidget(b);
        return b;
    };
    m_add = button("BitBtn1", "添加&A");
    m_change = button("BitBtn2", "修改&E");
    m_save = button("BitBtn3", "保存&S");
    m_delete = button("BitBtn5", "删除&D");
    m_cancel = button("BitBtn4", "取消&C");
    QPushButton* quit = button("BitBtn6", "退出&X");
    right->addStretch();
    layout->addLayout(right);
    setEditState(false);

    connect(m_add, &QPushButton::clicked, this, &Tform_jldw::BitBtn1Click);
    connect(m_change, &QPushButton::clicked, this, &Tform_jldw::BitBtn2Click);
    connect(m_save, &QPushButton::clicked, this, &Tform_jldw::BitBtn3Click);
    connect(m_cancel, &QPushButton::clicked, this, &Tform_jldw::BitBtn4Click);
    connect(m_delete, &QPushButton::clicked, this, &Tform_jldw::BitBtn5Click);
    connect(quit, &QPushButton::clicked, this, &Tform_jldw::BitBtn6Click);
    // The user's edits in DBEdit1 go to the model. The model's changes come back through
    // pendingTextChanged and are set only when the text differs.
    connect(m_edit1, &QLineEdit::textEdited, m_rows, &UnitRowsModel::setPendingText);
    connect(m_rows, &UnitRowsModel::pendingTextChanged, this, [this](const QString& text) {
        if (m_edit1->text() != text)
            m_edit1->setText(text);
    });
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                // The pending row keeps the cursor until it is saved or dropped.
                if (m_rows->hasPending() && current.row() != m_rows->pendingRow()) {
                    setCurrentRow(m_rows->pendingRow());
                    return;
                }
                showCurrent();
            });
    // A reopen resets the model, and the field then shows whichever row is now current.
    connect(m_rows, &QAbstractItemModel::modelReset, this, &Tform_jldw::showCurrent);
}

int Tform_jldw::currentRow() const {
    // Without a valid current index the first row stands in, or -1 when the grid is empty.
    const int r = m_grid->currentIndex().row();
    if (r >= 0 && r < m_rows->rowCount())
        return r;
    return m_rows->rowCount() > 0 ? 0 : -1;
}

void Tform_jldw::setCurrentRow(int row) {
    // Out-of-range rows, such as -1 from an empty grid, are ignored. showCurrent is called
    // directly because setting the same index emits no row change.
    if (row < 0 || row >= m_rows->rowCount())
        return;
    m_grid->setCurrentIndex(m_rows->index(row, 0));
    m_grid->selectRow(row);
    showCurrent();
}

void Tform_jldw::showCurrent() {
    m_edit1->setText(m_rows->nameOf(currentRow()));
}

void Tform_jldw::setEditState(bool editing) {
    m_add->setEnabled(!editing);
    m_change->setEnabled(!editing);
    m_delete->setEnabled(!editing);
    m_save->setEnabled(editing);
    m_cancel->setEnabled(editing);
    m_edit1->setReadOnly(!editing);
}

void Tform_jldw::showEvent(QShowEvent* event) {
    // The source is bound on every show, from whatever data module is current at that moment.
    if (Tform_data* data = Tform_data::current())
        m_rows->setSource(data->dataset(kDataset));
    widgets::FormWindow::showEvent(event);
}

void Tform_jldw::BitBtn1Click() {
    m_rows->appendPending();
    setEditState(true);
    setCurrentRow(m_rows->pendingRow());
    m_edit1->setFocus();
    // Cleared so that 保存 adds rather than renames.
    m_changing = false;
}

void Tform_jldw::BitBtn2Click() {
    // With no stored row there is nothing to rename.
    if (m_rows->storedRows() == 0) {
        dialogs::beep();
        dialogs::information(this, QStringLiteral("没有记录可以修改！"));
        return;
    }
    const int row = currentRow();
    m_rows->editPending(row);
    setEditState(true);
    setCurrentRow(row);
    m_edit1->setFocus();
    m_changing = true;
}

void Tform_jldw::BitBtn3Click() {
    if (!m_rows->hasPending())
        return;
    const QString name = m_rows->pendingText();
    UnitService::Result result;
    try {
        UnitService service(Tform_data::current()->conn());
        result = m_changing ? service.rename(m_rows->seqOf(m_rows->pendingRow()), name) : service.add(name);
    } catch (const sql::Error& e) {
        platform::Application::reportError(e.text());
        return;
    }
    // On a refusal the pending row stays, so the name can be corrected and saved again.
    if (result != UnitService::Result::Saved) {
        dialogs::beep();
        dialogs::information(this, UnitService::messageOf(result));
        m_edit1->setFocus();
        return;
    }
    afterSave();
}

void Tform_jldw::afterSave() {
    // Taken before dropPending: for a rename it is the edited row, and for an add it is the index
    // the appended row had, e.g. 5 with 5 stored rows.
    const int row = m_changing ? m_rows->pendingRow() : m_rows->storedRows();
    try {
        m_rows->dropPending();
        // A failed reopen is reported, but the window still leaves edit mode below.
        Tform_data::current()->reopen(kDataset);
    } catch (const sql::Error& e) {
        platform::Application::reportError(e.text());
    }
    BitBtn4Click();
    // Clamped to the last row: after a reopen with 5 rows, row 5 becomes 4; with no rows it
    // becomes -1 and is ignored.
    setCurrentRow(qMin(row, m_rows->rowCount() - 1));
    m_change->setEnabled(true);
    m_delete->setEnabled(true);
}

void Tform_jldw::BitBtn5Click() {
    if (m_rows->storedRows() == 0) {
        dialogs::beep();
        dialogs::information(this, QStringLiteral("没有可删除记录！"));
        return;
    }
    dialogs::beep();
    if (!dialogs::ask(this, QStringLiteral("删除记录不能恢复，你确定要删除当前记录吗？")))
        return;
    const int row = currentRow();
    try {
        UnitService(Tform_data::current()->conn()).remove(m_rows->seqOf(row));
        Tform_data::current()->reopen(kDataset);
    } catch (const sql::Error& e) {
        platform::Application::reportError(e.text());
        return;
    }
    // Deleting the last of 5 rows (row 4) leaves 4 rows, so the cursor moves to row 3.
    setCurrentRow(qMin(row, m_rows->rowCount() - 1));
    showCurrent();
    // With no rows left, 修改 and 删除 are turned off, though leaving edit mode later turns them on
    // again.
    if (m_rows->storedRows() == 0) {
        m_change->setEnabled(false);
        m_delete->setEnabled(false);
    }
}

void Tform_jldw::BitBtn4Click() {
    // Dropping also restores an edited row's stored name in the grid and in the field.
    m_rows->dropPending();
    setEditState(false);
    showCurrent();
}

void Tform_jldw::BitBtn6Click() {
    close();
}

void Tform_jldw::closeEvent(QCloseEvent* event) {
    // A row neither saved nor dropped does not outlive the window.
    m_rows->dropPending();
    setEditState(false);
    // The main widget, when there is one, is enabled again as the window closes.
    if (QWidget* main = mainWidget())
        main->setEnabled(true);
    widgets::FormWindow::closeEvent(event);
}
