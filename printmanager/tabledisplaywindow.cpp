/*
 * Builds and drives the table display settings window: a tool bar, a header grid on a fixed-height
 * panel, a hidden cell-format group, the data grid and a status bar. The header grid shows texts
 * while m_designed keeps the designed ones. Typed edits, setHeaderText, loadHeader texts and every
 * header row or column insert or delete go to both grids at the same position, so their
 * coordinates stay aligned; fillHeader changes only the shown texts. The data grid is a working
 * copy of the main window's print grid: Button2Click fills it, copyBack writes it back, and each
 * row or column insert or delete in it is repeated on the print grid at the same index.
 */
#include "tabledisplaywindow.h"

#include "app.h"
#include "designerrules.h"
#include "modal.h"
#include "printablegrid.h"
#include "printmanagerwindow.h"
#include "templates.h"
#include "titledialogs.h"

#include "common/sql.h"
#include "platform/application.h"
#include "platform/dialogs.h"
#include "widgets/windowplacement.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFontDatabase>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStatusBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace qxprinter {
namespace {

// Null when there is no App instance, so callers test the result before use.
Tform_dysz* mainWindow() {
    return App::instance() ? App::instance()->dysz() : nullptr;
}

QToolButton* toolButton(QWidget* parent, const QString& name, const QString& text) {
    auto* b = new QToolButton(parent);
    b->setObjectName(name);
    b->setText(text);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    return b;
}

// The slot is a Tform_bgsz member, so the receiver is cast to that type; every call in this file
// passes this.
QAction* menuItem(QMenu* menu, const QString& text, QObject* receiver, void (Tform_bgsz::*slot)()) {
    QAction* a = menu->addAction(text);
    QObject::connect(a, &QAction::triggered, static_cast<Tform_bgsz*>(receiver), slot);
    return a;
}

// Errors of the insert and delete items are swallowed.
template <typename F> void quietly(F f) {
    // Any exception type is dropped, so a failing menu action shows no message and whatever it
    // changed before the throw stays changed.
    try {
        f();
    } catch (...) {
    }
}

} // namespace

Tform_bgsz::Tform_bgsz(QWidget* parent) : FormWindow(parent) {
    setObjectName(QStringLiteral("form_bgsz"));
    setWindowTitle(QStringLiteral("表格显示界面设置"));

    auto* bar = new QWidget(this);
    auto* ok = toolButton(bar, "ToolButton1", QStringLiteral("确定&A"));
    auto* design = toolButton(bar, "ToolButton2", QStringLiteral("设计表格表头"));
    auto* simple = toolButton(bar, "ToolButton3", QStringLiteral("简单打印管理"));
    auto* cancel = toolButton(bar, "ToolButton11", QStringLiteral("取消退出&X"));
    auto* simpleMenu = new QMenu(simple);
    simple->setMenu(simpleMenu);
    simple->setPopupMode(QToolButton::InstantPopup);
    auto* barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(2, 2, 2, 2);
    for (QToolButton* b : {ok, design, simple, cancel})
        barLayout->addWidget(b);
    barLayout->addStretch();
    connect(ok, &QToolButton::clicked, this, &Tform_bgsz::ToolButton1Click);
    connect(design, &QToolButton::clicked, this, &Tform_bgsz::ToolButton2Click);
    connect(cancel, &QToolButton::clicked, this, &Tform_bgsz::ToolButton11Click);

    m_panel = new QWidget(this);
    m_panel->setObjectName(QStringLiteral("Panel1"));
    m_header = new PrintableGrid(m_panel);
    m_header->setObjectName(QStringLiteral("RuvoStringGrid1"));
    GridModel& h = m_header->grid();
    h.setDefaultRowHeight(20);
    // Seven columns by four rows, counting the fixed first row and column, so six by three cells
    // are designable; loadHeader replaces this size when a stored layout has one.
    h.setSize(7, 4);
    h.setFixed(1, 1);
    // The fixed column and row are only 3 pixels, so the designable cells take almost the whole
    // panel.
    h.setColumnWidth(0, 3);
    h.setRowHeight(0, 3);
    m_header->setEditable(true);
    m_header->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_header->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_header->refresh();
    // The designed copy starts identical to the shown grid, size included, so a cell has the same
    // coordinates in both.
    m_designed = h;
    auto* panelLayout = new QVBoxLayout(m_panel);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    panelLayout->addWidget(m_header);
    // A typed edit copies the changed cell (the top-left of the reported range) from the shown
    // grid into the designed one, so saving keeps what was typed.
    connect(m_header->model(), &QAbstractItemModel::dataChanged, this, [this](const QModelIndex& at) {
        m_designed.setCell(at.column(), at.row(), m_header->grid().cell(at.column(), at.row()));
    });
    connect(m_header, &PrintableGrid::rowHeightsChanged, this, [this] {
        // With no current cell the row is -1, so row 0's height is shown; the panel height then
        // follows the new row heights.
        const int r = std::max(m_header->currentIndex().row(), 0);
        m_header->setToolTip(QString::number(m_header->grid().rowHeight(r)));
        recomputeArea();
    });
    connect(m_header, &PrintableGrid::columnWidthsChanged, this, [this] {
        const int c = std::max(m_header->currentIndex().column(), 0);
        m_header->setToolTip(QString::number(m_header->grid().columnWidth(c)));
    });

    m_data = new PrintableGrid(this);
    m_data->setObjectName(QStringLiteral("stringGrid1"));
    m_data->setBlockName(QStringLiteral("test"));
    m_data->setEditable(true);
    m_data->setExtendedKeys(true);
    m_data->setMultiLines(true);
    m_data->grid().setAlignmentHorz(AlignCentre);
    m_data->horizontalHeader()->setSectionsMovable(true);

    QAction* preview = simpleMenu->addAction(QStringLiteral("打印预览"));
    QAction* setup = simpleMenu->addAction(QStringLiteral("打印设置"));
    QAction* print = simpleMenu->addAction(QStringLiteral("打印报表"));
    connect(preview, &QAction::triggered, this, [this] { m_data->preview(true); });
    connect(setup, &QAction::triggered, this, [this] { m_data->printSetup(true); });
    connect(print, &QAction::triggered, this, [this] { m_data->print(true); });

    m_cellGroup = new QGroupBox(QStringLiteral("表头单元格属性"), this);
    m_cellGroup->setObjectName(QStringLiteral("GroupBox1"));
    m_font = new QComboBox(m_cellGroup);
    m_font->setObjectName(QStringLiteral("ComboBox8"));
    m_font->setEditable(true);
    m_font->addItems(QFontDatabase::families());
    // The combo box is editable, so this default text does not have to be one of the installed
    // families.
    m_font->setEditText(QStringLiteral("宋体"));
    m_size = new QComboBox(m_cellGroup);
    m_size->setObjectName(QStringLiteral("ComboBox9"));
    m_size->setEditable(true);
    m_size->addItems(fontSizeItems());
    m_size->setEditText(QStringLiteral("10"));
    m_align = new QComboBox(m_cellGroup);
    m_align->setObjectName(QStringLiteral("ComboBox13"));
    m_align->addItems({QStringLiteral("靠左"), QStringLiteral("居中"), QStringLiteral("靠右")});
    // Index 1 is the middle of the three items, so alignment starts centred.
    m_align->setCurrentIndex(1);
    auto* groupOk = new QPushButton(QStringLiteral("确定&A"), m_cellGroup);
    groupOk->setObjectName(QStringLiteral("BitBtn1"));
    // The group's button only hides the group; the chosen font, size and alignment are read later
    // through cellFont(), cellSize() and cellAlign().
    connect(groupOk, &QPushButton::clicked, m_cellGroup, &QWidget::hide);
    auto* gl = new QHBoxLayout(m_cellGroup);
    gl->addWidget(new QLabel(QStringLiteral("表内字体"), m_cellGroup));
    gl->addWidget(m_font, 1);
    gl->addWidget(new QLabel(QStringLiteral("字体大小"), m_cellGroup));
    gl->addWidget(m_size);
    gl->addWidget(new QLabel(QStringLiteral("位置"), m_cellGroup));
    gl->addWidget(m_align);
    gl->addWidget(groupOk);
    // Stays hidden until the header menu's cell-properties item shows it.
    m_cellGroup->hide();

    m_status = new QStatusBar(this);
    auto* hint = new QLabel(QStringLiteral("提示"), m_status);
    hint->setFixedWidth(50);
    hint->setAlignment(Qt::AlignCenter);
    auto* drag = new QLabel(QStringLiteral(" 拉动垂直线条可以自由调整表格的宽度。"), m_status);
    drag->setFixedWidth(300);
    m_status->addWidget(hint);
    m_status->addWidget(drag);

    // The header grid's menu.
    m_header->setContextMenuPolicy(Qt::CustomContextMenu);
    auto* hm = new QMenu(m_header);
    menuItem(hm, QStringLiteral("插入一行"), this, &Tform_bgsz::headerInsertRow);
    menuItem(hm, QStringLiteral("删除一行"), this, &Tform_bgsz::headerDeleteRow);
    menuItem(hm, QStringLiteral("插入一列"), this, &Tform_bgsz::headerInsertColumn);
    menuItem(hm, QStringLiteral("删除一列"), this, &Tform_bgsz::headerDeleteColumn);
    connect(hm->addAction(QStringLiteral("选取打印列")), &QAction::triggered, m_header, &PrintableGrid::chooseColumns);
    connect(hm->addAction(QStringLiteral("表头单元格属性")), &QAction::triggered, m_cellGroup, &QWidget::show);
    menuItem(hm, QStringLiteral("设置表格表头"), this, &Tform_bgsz::ToolButton2Click);
    menuItem(hm, QStringLiteral("保存表头设置"), this, &Tform_bgsz::saveHeaderClick);
    menuItem(hm, QStringLiteral("保存当前所有设置"), this, &Tform_bgsz::saveAllClick);
    // The menu position arrives in viewport coordinates and is mapped to global ones before the
    // popup.
    connect(m_header, &QWidget::customContextMenuRequested, this,
            [this, hm](const QPoint& at) { hm->popup(m_header->viewport()->mapToGlobal(at)); });

    // The data grid's menu.
    m_data->setContextMenuPolicy(Qt::CustomContextMenu);
    auto* dm = new QMenu(m_data);
    menuItem(dm, QStringLiteral("插入一行"), this, &Tform_bgsz::dataInsertRow);
    menuItem(dm, QStringLiteral("删除一行"), this, &Tform_bgsz::dataDeleteRow);
    menuItem(dm, QStringLiteral("插入一列"), this, &Tform_bgsz::dataInsertColumn);
    menuItem(dm, QStringLiteral("删除一列"), this, &Tform_bgsz::dataDeleteColumn);
    connect(dm->addAction(QStringLiteral("选取打印列")), &QAction::triggered, m_data, &PrintableGrid::chooseColumns);
    connect(dm->addAction(QStringLiteral("自动列宽")), &QAction::triggered, this,
            [this] { m_data->fitAllColumns(true, m_data->grid().columnCount() - 1); });
    menuItem(dm, QStringLiteral("插入列标题"), this, &Tform_bgsz::dataInsertTitle);
    connect(m_data, &QWidget::customContextMenuRequested, this,
            [this, dm](const QPoint& at) { dm->popup(m_data->viewport()->mapToGlobal(at)); });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar);
    layout->addWidget(m_panel);
    layout->addWidget(m_cellGroup);
    // Only the data grid stretches; the header panel keeps the fixed height that recomputeArea
    // gives it.
    layout->addWidget(m_data, 1);
    layout->addWidget(m_status);
    // The panel height is set here and again after each header row change, row-height drag or
    // layout load.
    recomputeArea();
    resize(760, 520);
    widgets::placeOnScreen(this, widgets::Placement::Centred);
}

// isHidden is true only after an explicit hide, so this answers true even before the window itself
// is shown.
bool Tform_bgsz::headerVisible() const {
    return !m_panel->isHidden();
}

int Tform_bgsz::headerAreaHeight() const {
    return qxprinter::headerAreaHeight(m_header->grid());
}

void Tform_bgsz::recomputeArea() {
    // A fixed height makes the layout give the header exactly its rows plus margin and hand the
    // rest to the data grid.
    m_panel->setFixedHeight(headerAreaHeight());
}

QString Tform_bgsz::cellFont() const {
    return m_font->currentText();
}
QString Tform_bgsz::cellSize() const {
    return m_size->currentText();
}
QString Tform_bgsz::cellAlign() const {
    return m_align->currentText();
}

// Font and size accept any text; an alignment that is not one of the three items leaves the
// current one selected.
void Tform_bgsz::setCellFormat(const QString& font, const QString& size, const QString& align) {
    m_font->setEditText(font);
    m_size->setEditText(size);
    const int i = m_align->findText(align);
    if (i >= 0)
        m_align->setCurrentIndex(i);
}

void Tform_bgsz::setHeaderText(int col, int row, const QString& text) {
    m_header->grid().setCell(col, row, text);
    m_designed.setCell(col, row, text);
    m_header->refresh();
}

void Tform_bgsz::loadHeader(const HeaderLayout& layout) {
    GridModel& h = m_header->grid();
    if (layout.size) {
        h.setSize(layout.size->first, layout.size->second);
        m_designed.setSize(layout.size->first, layout.size->second);
    }
    if (layout.widths)
        for (int c = 1; c < h.columnCount() && c - 1 < layout.widths->size(); ++c)
            h.setColumnWidth(c, layout.widths->at(c - 1));
    if (layout.heights)
        for (int r = 1; r < h.rowCount() && r - 1 < layout.heights->size(); ++r)
            h.setRowHeight(r, layout.heights->at(r - 1));
    // Layout row k goes to grid row k + 1; value(c - 1) gives an empty text past the end of a
    // short row, so those cells are cleared, and layout rows beyond the grid's last row are
    // dropped.
    for (int k = 0; k < layout.rows.size() && k + 1 < h.rowCount(); ++k)
        for (int c = 1; c < h.columnCount(); ++c) {
            h.setCell(c, k + 1, layout.rows[k].value(c - 1));
            m_designed.setCell(c, k + 1, layout.rows[k].value(c - 1));
        }
    // The shown texts are now the designed ones, placeholders included, until fillHeader runs.
    m_header->refresh();
    recomputeArea();
}

void Tform_bgsz::fillHeader(const QMap<QString, QString>& labels, const QMap<QString, QString>& values) {
    fillPlaceholders(m_designed, m_header->grid(), labels, values);
    m_header->refresh();
}

// Skips the fixed row and column: a 7 by 4 designed grid gives 3 rows of 6 texts.
QList<QStringList> Tform_bgsz::designedRows() const {
    QList<QStringList> rows;
    for (int r = 1; r < m_designed.rowCount(); ++r) {
        QStringList cells;
        for (int c = 1; c < m_designed.columnCount(); ++c)
            cells << m_designed.cell(c, r);
        rows << cells;
    }
    return rows;
}

void Tform_bgsz::Button2Click() {
    Tform_dysz* main = mainWindow();
    if (!main)
        return;
    // The main window's ComboBox9 and ComboBox11 texts are passed as numbers; a text that is not a
    // number gives 0.
    copyPrintToData(main->stringdysz()->grid(), m_data->grid(), main->text("ComboBox9").toInt(),
                    main->text("ComboBox11").toInt());
    QFont f = m_data->font();
    // The same ComboBox9 value sets the point size, raised to 1 when it is 0 or negative because a
    // point size must be positive.
    f.setPointSize(std::max(1, main->text("ComboBox9").toInt()));
    m_data->setFont(f);
    m_data->refresh();
}

void Tform_bgsz::copyBack() {
    // Without a main window nothing is written back.
    if (Tform_dysz* main = mainWindow()) {
        copyDataToPrint(m_data->grid(), main->stringdysz()->grid());
        main->stringdysz()->refresh();
    }
}

void Tform_bgsz::ToolButton1Click() {
    // Written back before closing; ToolButton11Click closes without this, so its data grid edits
    // never reach the print grid.
    copyBack();
    close();
}

void Tform_bgsz::ToolButton11Click() {
    close();
}

void Tform_bgsz::ToolButton2Click() {
    // The panel is shown even when the picker is missing or cancelled.
    m_panel->show();
    Tform_bdzd* picker = App::instance() ? App::instance()->bdzd() : nullptr;
    if (!picker)
        return;
    picker->reset();
    // A cancelled picker or an empty choice changes nothing.
    if (execModal(*picker) != QDialog::Accepted || picker->chosen().isEmpty())
        return;
    const QModelIndex at = m_header->currentIndex();
    // Without a current cell the text goes to cell (1, 1), the first designable one.
    const int col = at.isValid() ? at.column() : 1;
    const int row = at.isValid() ? at.row() : 1;
    // Example: with 7 columns, indices 0 to 6, a choice aimed at column 6 is refused with a
    // message.
    if (col >= m_header->grid().columnCount() - 1) {
        dialogs::information(this, QStringLiteral("表头字段标题不可以插在最后列！"));
        return;
    }
    setHeaderText(col, row, picker->chosen());
}

void Tform_bgsz::headerInsertRow() {
    quietly([this] {
        // The header tables keep 50 numbered rows.
        if (m_header->grid().rowCount() - 1 >= 50)
            return;
        // With no current cell (-1) or the fixed row (0) the row goes in at 1; the designed grid
        // is changed first, then the shown one, at the same index.
        const int r = std::max(m_header->currentIndex().row(), 1);
        m_designed.insertRow(r);
        m_header->insertRowAt(r);
        recomputeArea();
    });
}

void Tform_bgsz::headerDeleteRow() {
    quietly([this] {
        // At least one designable row stays: a row count of 2 is the fixed row plus one.
        if (m_header->grid().rowCount() <= 2)
            return;
        const int r = m_header->currentIndex().row();
        // Neither the fixed row nor a missing current cell (-1) is deleted.
        if (r < 1)
            return;
        m_designed.deleteRow(r);
        m_header->deleteRowAt(r);
        recomputeArea();
    });
}

void Tform_bgsz::headerInsertColumn() {
    quietly([this] {
        // At most 50 designable columns, matching the 50 numbered columns of the header tables.
        if (m_header->grid().columnCount() - 1 >= 50)
            return;
        const int c = std::max(m_header->currentIndex().column(), 1);
        m_designed.insertColumn(c);
        // Column widths do not change the panel height, so there is no recomputeArea here.
        m_header->insertColumnAt(c);
    });
}

void Tform_bgsz::headerDeleteColumn() {
    quietly([this] {
        const int c = m_header->currentIndex().column();
        // Only a current designable column is deleted; the fixed column and a missing current cell
        // are left alone.
        if (c < 1)
            return;
        m_designed.deleteColumn(c);
        m_header->deleteColumnAt(c);
    });
}

bool Tform_bgsz::saveHeader() {
    Tform_dysz* main = mainWindow();
    // Without a main window this returns false with no message, so no success message follows.
    if (!main)
        return false;
    try {
        // The main window stores the layout; an sql::Error is reported and the data grid is then
        // not written back.
        main->saveHeaderLayout();
    } catch (const sql::Error& e) {
        platform::Application::reportError(e.text());
        return false;
    }
    copyBack();
    return true;
}

void Tform_bgsz::saveHeaderClick() {
    if (saveHeader())
        dialogs::show(this, appTitle(), QStringLiteral("表格设置保存成功！"), dialogs::Icon::None,
                      dialogs::Buttons::Ok);
}

void Tform_bgsz::saveAllClick() {
    if (!saveHeader())
        return;
    // saveHeader returned true, so the main window exists here.
    Tform_dysz* main = mainWindow();
    // Then the main window's BitBtn2Click and ComboBox1Change run, in that order; exceptions from
    // them are not caught here.
    main->BitBtn2Click();
    main->ComboBox1Change();
    dialogs::show(this, appTitle(), QStringLiteral("表格设置保存成功！"), dialogs::Icon::None, dialogs::Buttons::Ok);
}

void Tform_bgsz::dataInsertRow() {
    quietly([this] {
        // Row 0 when there is no current cell; the data grid is changed even without a main
        // window, and otherwise the print grid gets the same insert at the same index.
        const int r = std::max(m_data->currentIndex().row(), 0);
        m_data->insertRowAt(r);
        if (Tform_dysz* main = mainWindow())
            main->stringdysz()->insertRowAt(r);
    });
}

void Tform_bgsz::dataDeleteRow() {
    quietly([this] {
        // At least two rows stay in the data grid.
        if (m_data->grid().rowCount() <= 2)
            return;
        const int r = m_data->currentIndex().row();
        m_data->deleteRowAt(r);
        if (Tform_dysz* main = mainWindow())
            main->stringdysz()->deleteRowAt(r);
    });
}

void Tform_bgsz::dataInsertColumn() {
    quietly([this] {
        const int c = std::max(m_data->currentIndex().column(), 0);
        // No insert in either grid once the data grid holds kMaxColumns columns.
        if (m_data->grid().columnCount() >= kMaxColumns)
            return;
        m_data->insertColumnAt(c);
        if (Tform_dysz* main = mainWindow())
            main->stringdysz()->insertColumnAt(c);
    });
}

void Tform_bgsz::dataDeleteColumn() {
    quietly([this] {
        const int c = m_data->currentIndex().column();
        // The same column index is then removed from the print grid.
        m_data->deleteColumnAt(c);
        if (Tform_dysz* main = mainWindow())
            main->stringdysz()->deleteColumnAt(c);
    });
}

void Tform_bgsz::dataInsertTitle() {
    Tform_crlbt* input = App::instance() ? App::instance()->crlbt() : nullptr;
    if (!input)
        return;
    // Cleared before the dialog so an earlier caption is not offered again.
    input->Edit1()->clear();
    if (execModal(*input) != QDialog::Accepted)
        return;
    GridModel& g = m_data->grid();
    // Scans row 0 from column 0 and fills only the first empty caption: with captions "A", "B", ""
    // the text lands in column 2; when none is empty nothing changes.
    for (int c = 0; c < g.columnCount(); ++c)
        if (g.cell(c, 0).isEmpty()) {
            g.setCell(c, 0, input->Edit1()->text());
            m_data->refresh();
            return;
        }
}

} // namespace qxprinter
