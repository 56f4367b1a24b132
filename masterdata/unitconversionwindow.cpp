/*
 * Provides the unit conversion window, which the goods list's menu opens in one of four modes. The
 * save button and grid clicks tell the mode apart by comparing the window title with `captionOf`.
 * `openFor` loads the goods' conversions from ConversionService, shows or refreshes the window,
 * disables the goods list and shows or hides controls for the mode. `closeEvent` puts back the
 * default layout and enables the goods list again. The window's database calls catch `sql::Error`
 * and report it rather than let it escape the slot.
 */
#include "unitconversionwindow.h"

#include "listwindow.h"
#include "unitservice.h"

#include "shell/datamodule.h"
#include "shell/rightsgate.h"
#include "widgets/windowregistry.h"

#include "common/sql.h"
#include "platform/application.h"
#include "platform/dialogs.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// The grid has 19 data rows, and `fillGrid` shows no more conversions than that.
constexpr int kGridRows = 19; // below the title row

// Builds a new service on the data module's current connection on each call.
ConversionService service() {
    return ConversionService(Tform_data::current()->conn());
}

// Fills the box from the first column of each row and leaves nothing selected. An editable box
// also gets empty edit text, so no earlier entry remains. `sql::Error` reaches the caller.
void refill(QComboBox* box, const QString& statement) {
    box->clear();
    for (const QSqlRecord& r : sql::rows(Tform_data::current()->conn(), statement))
        box->addItem(r.value(0).toString());
    box->setCurrentIndex(-1);
    if (box->isEditable())
        box->setEditText(QString());
}

// The beep, when asked for, comes before the message.
void showMessage(QWidget* parent, const ConversionMessage& r) {
    if (r.beep)
        dialogs::beep();
    dialogs::information(parent, r.text);
}
} // namespace

Tform_dwzh::Tform_dwzh(QWidget* parent) : widgets::FormWindow(parent) {
    setObjectName(QStringLiteral("form_dwzh"));
    setWindowTitle(QStringLiteral("计量单位转换"));
    resize(620, 520);
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;

    m_content = new QGroupBox(QStringLiteral("内容"), this);
    m_content->setObjectName(QStringLiteral("GroupBox1"));
    auto* grid = new QGridLayout(m_content);
    const auto edit = [this](const char* name) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QLatin1String(name));
        return e;
    };
    const auto combo = [this](const char* name, bool editable) {
        auto* c = new QComboBox(this);
        c->setObjectName(QLatin1String(name));
        c->setEditable(editable);
        // With `NoInsert`, typed unit text is not added to the list, but `currentText()` still
        // returns it.
        if (editable)
            c->setInsertPolicy(QComboBox::NoInsert);
        return c;
    };
    m_code = edit("Edit1");
    m_goodsCode = edit("Edit2");
    m_goodsCode->setReadOnly(true);
    m_goodsName = edit("Edit3");
    m_goodsName->setReadOnly(true);
    m_warehouse = combo("ComboBox3", false);
    m_stockUnit = edit("Edit6");
    m_stockUnit->setReadOnly(true);
    m_number1 = edit("Edit4");
    m_unit1 = combo("ComboBox1", true);
    m_number2 = edit("Edit5");
    m_unit2 = combo("ComboBox2", true);
    // The numbers take digits, "-" and "." only.
    for (QLineEdit* n : {m_number1, m_number2})
        n->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[-.0-9]*")), n));
    m_warehouseLabel = new QLabel(QStringLiteral("仓库名称："), this);
    m_warehouseLabel->setObjectName(QStringLiteral("Label5"));
    m_stockUnitLabel = new QLabel(QStringLiteral("库中单位:"), this);
    m_stockUnitLabel->setObjectName(QStringLiteral("Label6"));
    grid->addWidget(new QLabel(QStringLiteral("转换编号:"), this), 0, 0);
    grid->addWidget(m_code, 0, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("产品编号："), this), 1, 0);
    grid->addWidget(m_goodsCode, 1, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("产品名称："), this), 2, 0);
    grid->addWidget(m_goodsName, 2, 1, 1, 2);
    grid->addWidget(m_warehouseLabel, 3, 0);
    grid->addWidget(m_warehouse, 3, 1, 1, 2);
    grid->addWidget(m_stockUnitLabel, 4, 0);
    grid->addWidget(m_stockUnit, 4, 1, 1, 2);
    auto* equation = new QHBoxLayout;
    equation->addWidget(m_number1);
    equation->addWidget(m_unit1);
    equation->addWidget(new QLabel(QStringLiteral("="), this));
    equation->addWidget(m_number2);
    equation->addWidget(m_unit2);
    grid->addLayout(equation, 5, 0, 1, 3);
    top->addWidget(m_content, 1);

    auto* actions = new QGroupBox(QStringLiteral("操作"), this);
    actions->setObjectName(QStringLiteral("GroupBox2"));
    auto* buttons = new QVBoxLayout(actions);
    const auto button = [this, buttons](const char* name, const char* caption) {
        auto* b = new QPushButton(QString::fromUtf8(caption), this);
        b->setObjectName(QLatin1String(name));
        buttons->addWidget(b);
        return b;
    };
    m_save = button("BitBtn1", "保存&S");
    m_delete = button("BitBtn2", "删除&D");
    m_change = button("BitBtn3", "更换&G");
    QPushButton* quit = button("BitBtn4", "退出&X");
    quit->setShortcut(QKeySequence(Qt::Key_Escape));
    buttons->addStretch();
    top->addWidget(actions);
    layout->addLayout(top);

    // Six columns, matching the six header labels set in `FormShow`.
    m_grid = new QTableWidget(kGridRows, 6, this);
    m_grid->setObjectName(QStringLiteral("StringGrid1"));
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->verticalHeader()->setDefaultSectionSize(22);
    layout->addWidget(m_grid, 1);

    // Hidden by default. Only the ChangeUnit mode shows the warehouse, the stock unit and 更换, and
    // only the Delete mode shows 删除.
    for (QWidget* hidden : {static_cast<QWidget*>(m_warehouseLabel), static_cast<QWidget*>(m_warehouse),
                            static_cast<QWidget*>(m_stockUnitLabel), static_cast<QWidget*>(m_stockUnit),
                            static_cast<QWidget*>(m_delete), static_cast<QWidget*>(m_change)})
        hidden->setVisible(false);

    connect(m_save, &QPushButton::clicked, this, &Tform_dwzh::BitBtn1Click);
    connect(m_delete, &QPushButton::clicked, this, &Tform_dwzh::BitBtn2Click);
    connect(m_change, &QPushButton::clicked, this, &Tform_dwzh::BitBtn3Click);
    connect(quit, &QPushButton::clicked, this, &Tform_dwzh::BitBtn4Click);
    // The clicked column is ignored; `StringGrid1Click` always reads the conversion code from
    // column 0 of the row.
    connect(m_grid, &QTableWidget::cellClicked, this, [this](int row, int) { StringGrid1Click(row); });
    // `activated` fires only when the user picks an entry, not when `refill` resets the index.
    connect(m_warehouse, &QComboBox::activated, this, &Tform_dwzh::ComboBox3Change);
}

// These texts serve as the menu entries and the window titles, which the slots compare against to
// tell the mode.
QString Tform_dwzh::captionOf(Mode mode) {
    switch (mode) {
    case Mode::Add:
        return QStringLiteral("添加单位转换");
    case Mode::Change:
        return QStringLiteral("修改单位转换");
    case Mode::Delete:
        return QStringLiteral("删除单位转换");
    case Mode::ChangeUnit:
        return QStringLiteral("更换产品单位");
    }
    return {};
}

// Every show runs `FormShow`, so the fields are cleared and the boxes reloaded each time the
// window appears.
void Tform_dwzh::showEvent(QShowEvent* event) {
    widgets::FormWindow::showEvent(event);
    FormShow();
}

// Clears the text fields and the grid cells and reloads the three boxes. One `sql::Error` skips
// the boxes not yet filled and is reported once.
void Tform_dwzh::FormShow() {
    for (QLineEdit* e : {m_code, m_goodsCode, m_goodsName, m_stockUnit, m_number1, m_number2})
        e->clear();
    m_grid->clearContents();
    m_grid->setHorizontalHeaderLabels({QStringLiteral("  转换编号"), QStringLiteral("  产品编号"),
                                       QStringLiteral("      产品名称"), QStringLiteral(" 单位1"),
                                       QStringLiteral(" 单位2"), QStringLiteral(" 数量比")});
    m_grid->setColumnWidth(2, 100);
    m_grid->setColumnWidth(3, 40);
    m_grid->setColumnWidth(4, 40);
    try {
        refill(m_unit1, QStringLiteral("SELECT jldw FROM 计量单位信息表 ORDER BY seq"));
        refill(m_unit2, QStringLiteral("SELECT jldw FROM 计量单位信息表 ORDER BY seq"));
        refill(m_warehouse, QStringLiteral("SELECT ckmc FROM 仓库信息表 ORDER BY seq"));
    } catch (const sql::Error& e) {
        platform::Application::reportError(e.text());
    }
}

// Answers false without showing the window when loading fails, or when there is nothing to change
// or delete. The Add and ChangeUnit modes go ahead even when the goods has no conversions.
bool Tform_dwzh::openFor(Mode mode, const QSqlRecord& goods, QWidget* list) {
    const QString bm = goods.value(QStringLiteral("bm")).toString();
    QList<Conversion> conversions;
    try {
        conversions = service().ofGoods(bm);
    } catch (const sql::Error& e) {
        platform::Application::reportError(e.text());
        return false;
    }
    if (conversions.isEmpty() && (mode == Mode::Change || mode == Mode::Delete)) {
        dialogs::beep();
        dialogs::information(this, mode == Mode::Change ? QStringLiteral("没有此货品相关单们转换资料，无法修改！")
                                                        : QStringLiteral("没有此货品相关单们转换资料，无法删除！"));
        return false;
    }
    // `show()` on a visible window raises no show event, so `FormShow` is called directly here;
    // either way the form is cleared before the mode's content is filled in.
    if (isVisible()) {
        FormShow();
    } else {
        setOwnedBy(list);
        show();
    }
    raise();
    // The goods list stays disabled until `closeEvent` enables the Tform_hpzl window again.
    if (list)
        list->setEnabled(false);
    // Set before the fields are filled, because the save and grid slots later read the mode back
    // from the title.
    setMode(captionOf(mode), list);
    switch (mode) {
    // A new conversion starts as "1 <goods unit> = …", taking the goods' own `dw` as the first
    // unit.
    case Mode::Add:
        m_goodsCode->setText(bm);
        m_goodsName->setText(goods.value(QStringLiteral("jm")).toString());
        m_number1->setText(QStringLiteral("1"));
        m_unit1->setEditText(goods.value(QStringLiteral("dw")).toString());
        break;
    // The code is locked in this mode. The first conversion is loaded, and the others are reached
    // by clicking their grid rows.
    case Mode::Change:
        m_code->setReadOnly(true);
        load(conversions.first());
        break;
    case Mode::Delete:
        // The whole content group is disabled, leaving only 删除 and 退出 to act.
        m_content->setEnabled(false);
        m_save->setVisible(false);
        m_delete->setVisible(true);
        load(conversions.first());
        break;
    case Mode::ChangeUnit:
        for (QWidget* w : {static_cast<QWidget*>(m_stockUnitLabel), static_cast<QWidget*>(m_stockUnit),
                           static_cast<QWidget*>(m_warehouseLabel), static_cast<QWidget*>(m_warehouse),
                           static_cast<QWidget*>(m_change)})
            w->setVisible(true);
        m_code->setReadOnly(true);
        m_save->setVisible(false);
        // A goods without conversions loads nothing, and only its code and name are filled in.
        if (!conversions.isEmpty())
            load(conversions.first());
        // The goods code and name come from the goods record even after `load` has filled them
        // from the conversion.
        m_goodsCode->setText(bm);
        m_goodsName->setText(goods.value(QStringLiteral("jm")).toString());
        break;
    }
    // Queries the conversions again rather than reusing the list above.
    fillGrid(bm);
    return true;
}

// Writes rows from the top without clearing the grid first; `openFor` calls it after `FormShow`
// has emptied the cells.
void Tform_dwzh::fillGrid(const QString& bm) {
    QList<Conversion> conversions;
    try {
        conversions = service().ofGoods(bm);
    } catch (const sql::Error& e) {
        platform::Application::reportError(e.text());
        return;
    }
    for (int row = 0; row < kGridRows && row < conversions.size(); ++row) {
        const Conversion& c = conversions.at(row);
        // The ratio cell joins both numbers, so `sl1` "1" with `sl2` "12" shows "1:12".
        const QStringList cells{c.zhbh, c.bm, c.jm, c.dw1, c.dw2, c.sl1 + QLatin1Char(':') + c.sl2};
        for (int col = 0; col < cells.size(); ++col)
            m_grid->setItem(row, col, new QTableWidgetItem(cells.at(col)));
    }
}

// The values follow Conversion's member order (code, goods code, name, number 1, unit 1, number 2,
// unit 2), the same order `load` reads them back in.
Conversion Tform_dwzh::fields() const {
    return {m_code->text(),         m_goodsCode->text(), m_goodsName->text(),   m_number1->text(),
            m_unit1->currentText(), m_number2->text(),   m_unit2->currentText()};
}

void Tform_dwzh::load(const Conversion& c) {
    m_code->setText(c.zhbh);
    m_goodsCode->setText(c.bm);
    m_goodsName->setText(c.jm);
    m_number1->setText(c.sl1);
    m_unit1->setEditText(c.dw1);
    m_number2->setText(c.sl2);
    m_unit2->setEditText(c.dw2);
}

// `field` is a ConversionField carried as an int from a service message; `None` leaves the focus
// where it is.
void Tform_dwzh::focusField(int field) {
    switch (ConversionField(field)) {
    case ConversionField::Code:
        m_code->setFocus();
        break;
    case ConversionField::Number1:
        m_number1->setFocus();
        break;
    case ConversionField::Number2:
        m_number2->setFocus();
        break;
    case ConversionField::Unit1:
        m_unit1->setFocus();
        break;
    case ConversionField::Unit2:
        m_unit2->setFocus();
        break;
    case ConversionField::Warehouse:
        m_warehouse->setFocus();
        break;
    case ConversionField::None:
        break;
    }
}

void Tform_dwzh::StringGrid1Click(int row) {
    // In Add mode grid clicks load nothing, so an existing conversion cannot overwrite the entry
    // being typed.
    if (windowTitle() == captionOf(Mode::Add))
        return;
    const QTableWidgetItem* cell = m_grid->item(row, 0);
    // Rows past the filled ones have no item, and clicking them does nothing.
    if (!cell || cell->text().isEmpty())
        return;
    try {
        // A code that is no longer found leaves the fields as they are.
        if (const std::optional<Conversion> c = service().find(cell->text()))
            load(*c);
    } catch (const sql::Error& e) {
        platform::Application::reportError(e.text());
    }
}

// Looks up the stock unit for the chosen warehouse and the goods code shown.
void Tform_dwzh::ComboBox3Change() {
    try {
        m_stockUnit->setText(service().stockUnit(m_warehouse->currentText(), m_goodsCode->text()));
    } catch (const sql::Error& e) {
        platform::Application::reportError(e.text());
    }
}

void Tform_dwzh::BitBtn1Click() {
    ConversionService::Outcome saved;
    try {
        // The second argument is true only in the Change mode; any other title saves as an add.
        // The grid is not refilled after a save.
        saved = service().save(fields(), windowTitle() == captionOf(Mode::Change));
    } catch (const sql::Error& e) {
        platform::Application::reportError(e.text());
        return;
    }
    // On a refusal, focus first moves to the field the message names, and then the message shows.
    if (!saved.ok)
        focusField(int(saved.message.focus));
    showMessage(this, saved.message);
}

void Tform_dwzh::BitBtn2Click() {
    // The question is asked first; an empty code after a yes still does nothing.
    if (!dialogs::ask(this, QStringLiteral("删除记录不能恢复，你确定要删除当前记录吗？")) || m_code->text().isEmpty())
        return;
    ConversionService::Outcome done;
    try {
        done = service().remove(m_code->text());
    } catch (const sql::Error& e) {
        platform::Application::reportError(e.text());
        return;
    }
    showMessage(this, done.message);
}

// `changeUnit` answers nullopt when the change is made, or a message when it refuses.
void Tform_dwzh::BitBtn3Click() {
    if (!dialogs::ask(this, QStringLiteral("你确定要对此产品进行单位更换？")))
        return;
    std::optional<ConversionMessage> refused;
    try {
        refused = service().changeUnit(m_goodsCode->text(), m_warehouse->currentText(), m_number1->text(),
                                       m_unit1->currentText(), m_number2->text(), m_unit2->currentText());
    } catch (const sql::Error& e) {
        platform::Application::reportError(e.text());
        return;
    }
    if (refused) {
        if (refused->beep)
            dialogs::beep();
        focusField(int(refused->focus));
        dialogs::information(this, refused->text);
        return;
    }
    // The stock unit shown is the new one, so that a second 更换 starts from it.
    ComboBox3Change();
    dialogs::information(this, QStringLiteral("单位转换更新完毕！"));
}

void Tform_dwzh::BitBtn4Click() {
    close();
}

// Undoes what every mode changed, so the next `openFor` starts from the default layout.
void Tform_dwzh::closeEvent(QCloseEvent* event) {
    m_code->setReadOnly(false);
    m_save->setVisible(true);
    for (QWidget* w : {static_cast<QWidget*>(m_warehouseLabel), static_cast<QWidget*>(m_stockUnitLabel),
                       static_cast<QWidget*>(m_stockUnit), static_cast<QWidget*>(m_delete),
                       static_cast<QWidget*>(m_change), static_cast<QWidget*>(m_warehouse)})
        w->setVisible(false);
    m_content->setEnabled(true);
    // The goods list is found by class name; if none is registered, nothing is enabled.
    if (QWidget* list = forms::window(QStringLiteral("Tform_hpzl")))
        list->setEnabled(true);
    widgets::FormWindow::closeEvent(event);
}

// Puts the four mode entries under the goods list's ToolButton9 menu, creating the menu if the
// button has none. The menu is cleared first, so repeated calls do not duplicate the entries.
void addUnitConversionItems(MasterListWindow* goodsList) {
    QToolButton* button = goodsList ? goodsList->findChild<QToolButton*>(QStringLiteral("ToolButton9")) : nullptr;
    if (!button)
        return;
    QMenu* menu = button->menu();
    if (!menu) {
        menu = new QMenu(button);
        button->setMenu(menu);
    }
    menu->clear();
    // Maps the action object names N3 to N6 onto the four modes, in menu order.
    const struct {
        const char* name;
        Tform_dwzh::Mode mode;
    } items[] = {{"N3", Tform_dwzh::Mode::Add},
                 {"N4", Tform_dwzh::Mode::Change},
                 {"N5", Tform_dwzh::Mode::Delete},
                 {"N6", Tform_dwzh::Mode::ChangeUnit}};
    for (const auto& item : items) {
        QAction* a = menu->addAction(Tform_dwzh::captionOf(item.mode));
        a->setObjectName(QLatin1String(item.name));
        const Tform_dwzh::Mode mode = item.mode;
        // `goodsList` is the connection's context, so the handler disconnects when the list is
        // destroyed.
        QObject::connect(a, &QAction::triggered, goodsList, [goodsList, mode] {
            auto* window = forms::get<Tform_dwzh>();
            // Does nothing when the window cannot be had or the list shows no rows.
            if (!window || goodsList->rowCount() == 0)
                return;
            try {
                // Reached from a picker, the goods list's own right is asked for first.
                if (!goodsList->isMenuMode() && !rights::check(goodsList, QStringLiteral("N27")))
                    return;
            } catch (const sql::Error& e) {
                platform::Application::reportError(e.text());
                return;
            }
            // The list's current record supplies `bm`, `jm` and `dw` for the chosen mode.
            window->openFor(mode, goodsList->currentRecord(), goodsList);
        });
    }
}
