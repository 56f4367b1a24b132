/*
 * Builds the location editor: a warehouse/location tree on the left and, on the right, an edit
 * form with add, save, cancel, delete, change and quit buttons, with database work done through
 * LocationService. Showing the window reloads the warehouse list, sets the menu caption, resets
 * the form and refills the tree. Add and change put the form into editing mode, with save enabled;
 * the tree click and save then behave differently, and m_changing tells save whether it is a
 * change. The window can also open the warehouse list as a picker and write a chosen location into
 * the Tform_bchp window.
 */
#include "locationwindow.h"

#include "listwindow.h"
#include "locationservice.h"
#include "trees.h"

#include "shell/datamodule.h"
#include "shell/loginstate.h"
#include "shell/messages.h"
#include "shell/rightsgate.h"
#include "widgets/windowregistry.h"

#include "common/sql.h"
#include "platform/application.h"
#include "platform/dialogs.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
// A fresh service over the data module's current connection is made for each action, so no
// connection is held between actions.
LocationService service() {
    return LocationService(Tform_data::current()->conn());
}
} // namespace

Tform_hwzl::Tform_hwzl(QWidget* parent) : TreeEditorWindow(parent) {
    setObjectName(QStringLiteral("form_hwzl"));
    setWindowTitle(QStringLiteral("货位资料"));
    resize(620, 420);
    auto* layout = new QHBoxLayout(this);

    const widgets::TreeColumn left = widgets::treeColumn(this, layout);
    m_tree = left.tree;
    m_pick = left.pick;

    auto* right = new QVBoxLayout;
    auto* form = new QFormLayout;
    m_code = new QLabel(this);
    // Object names are set because controls are reached by name elsewhere, for example by
    // writeControl during a pick.
    m_code->setObjectName(QStringLiteral("Label6"));
    QFont bold = m_code->font();
    bold.setBold(true);
    m_code->setFont(bold);
    auto* codeCaption = new QLabel(QStringLiteral("货位编号:"), this);
    codeCaption->setFont(bold);
    form->addRow(codeCaption, m_code);
    m_warehouse = new QComboBox(this);
    m_warehouse->setObjectName(QStringLiteral("ComboBox1"));
    m_warehouse->setEditable(true);
    // Editable without insertion: typed text stays as edit text and is never added to the item
    // list.
    m_warehouse->setInsertPolicy(QComboBox::NoInsert);
    m_chooseWarehouse = new QToolButton(this);
    m_chooseWarehouse->setObjectName(QStringLiteral("SpeedButton1"));
    m_chooseWarehouse->setText(QStringLiteral("查看选择仓库"));
    auto* warehouseRow = new QHBoxLayout;
    warehouseRow->addWidget(m_warehouse, 1);
    warehouseRow->addWidget(m_chooseWarehouse);
    form->addRow(QStringLiteral("仓库名称:"), warehouseRow);
    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("Edit1"));
    form->addRow(QStringLiteral("货位名称:"), m_name);
    m_description = new QLineEdit(this);
    m_description->setObjectName(QStringLiteral("Edit2"));
    form->addRow(QStringLiteral("位置描述:"), m_description);
    m_remark = new QPlainTextEdit(this);
    m_remark->setObjectName(QStringLiteral("Memo1"));
    m_remark->setFixedHeight(70);
    form->addRow(QStringLiteral("备        注:"), m_remark);
    m_number = new QLabel(this);
    m_number->setObjectName(QStringLiteral("Label7"));
    // The running number is kept in a hidden label so save can read it back together with the
    // code.
    m_number->hide();
    right->addLayout(form);

    auto* buttons = new QGridLayout;
    m_buttons = widgets::editButtons(this);
    m_buttons.add->setDefault(true);
    m_buttons.quit->setShortcut(QKeySequence(Qt::Key_Escape));
    buttons->addWidget(m_buttons.add, 0, 0);
    buttons->addWidget(m_buttons.save, 0, 1);
    buttons->addWidget(m_buttons.cancel, 0, 2);
    buttons->addWidget(m_buttons.remove, 1, 0);
    buttons->addWidget(m_buttons.change, 1, 1);
    buttons->addWidget(m_buttons.quit, 1, 2);
    right->addLayout(buttons);
    right->addStretch();
    layout->addLayout(right, 1);

    connect(m_tree, &QTreeWidget::itemClicked, this, &Tform_hwzl::TreeView1Click);
    connect(m_chooseWarehouse, &QToolButton::clicked, this, &Tform_hwzl::SpeedButton1Click);
    widgets::connectHandlers(this, {m_buttons.add, m_buttons.save, m_buttons.cancel, m_buttons.remove, m_buttons.change,
                                    m_buttons.quit, m_pick});
    // Enter in these three fields is handled by eventFilter.
    for (QWidget* w :
         {static_cast<QWidget*>(m_name), static_cast<QWidget*>(m_description), static_cast<QWidget*>(m_remark)})
        w->installEventFilter(this);
}

bool Tform_hwzl::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Enter moves on: name → description → remark → 保存.
            QWidget* next = watched == m_name          ? static_cast<QWidget*>(m_description)
                            : watched == m_description ? static_cast<QWidget*>(m_remark)
                                                       : static_cast<QWidget*>(m_buttons.save);
            next->setFocus();
            // Returning true stops the key from reaching the field, so the remark gets no new
            // line.
            return true;
        }
    }
    return TreeEditorWindow::eventFilter(watched, event);
}

bool Tform_hwzl::writeAllowed() {
    // A ticked location flag in the login state skips the rights check. Otherwise right N22 is
    // asked, and a database failure is reported and counts as a refusal.
    if (LoginState::instance().locationTicked())
        return true;
    try {
        return rights::check(this, QStringLiteral("N22"));
    } catch (const sql::Error& e) {
        platform::Application::reportError(e.text());
        return false;
    }
}

void Tform_hwzl::FormShow() {
    try {
        // The typed warehouse text is kept across the reload, because clear() would drop it.
        const QString typed = m_warehouse->currentText();
        m_warehouse->clear();
        for (const QSqlRecord& r :
             sql::rows(Tform_data::current()->conn(), QStringLiteral("SELECT ckmc FROM 仓库信息表 ORDER BY seq")))
            m_warehouse->addItem(r.value(0).toString());
        m_warehouse->setEditText(typed);
        // Each opener sets its own caption afterwards; the close handler does not go by the window to give back.
        setMode(platform::Application::title() + QStringLiteral("【货位资料】"), nullptr);
        // The cancel handler returns the form to its idle state before the tree is filled.
        BitBtn3Click();
        ActhwtreeExecute();
    } catch (const std::exception&) {
        dialogs::beep();
        dialogs::error(this, msg::unexpected());
        if (QWidget* main = mainWidget())
            main->setEnabled(true);
    }
}

void Tform_hwzl::ActhwtreeExecute() {
    trees::fill(m_tree, trees::locationTree(Tform_data::current()->conn()));
}

void Tform_hwzl::clearLocation() {
    m_name->clear();
    m_description->clear();
    m_remark->clear();
    m_code->clear();
}

void Tform_hwzl::TreeView1Click(QTreeWidgetItem* item) {
    if (!item)
        return;
    // While a location is being added or changed, a click only chooses the new one's warehouse: the code and
    // number already given, and the row being changed, stay.
    const bool editing = m_buttons.save->isEnabled();
    if (trees::kindOf(item) == TreeNode::Warehouse) {
        if (editing) {
            // In change mode the warehouse box is disabled and the click leaves it; in add mode
            // the click fills it.
            if (m_warehouse->isEnabled())
                m_warehouse->setEditText(item->text(0));
            return;
        }
        m_warehouse->setEditText(item->text(0));
        // Outside editing, a warehouse click starts a blank location under that warehouse.
        clearLocation();
        return;
    }
    // Other node kinds, and location clicks while editing, are ignored.
    if (trees::kindOf(item) != TreeNode::Location || editing)
        return;
    std::optional<LocationFields> row;
    try {
        row = service().findByText(item->text(0));
    } catch (const sql::Error& e) {
        platform::Application::reportError(e.text());
        return;
    }
    // A row that has gone loads empty fields.
    const LocationFields f = row.value_or(LocationFields{});
    m_warehouse->setEditText(f.ckmc);
    m_name->setText(f.hwmc);
    m_description->setText(f.wzms);
    m_code->setText(f.hwbh);
    // A row that has gone shows no number instead of the default 0.
    m_number->setText(row ? QString::number(f.bh) : QString());
    m_remark->setPlainText(f.bz);
}

void Tform_hwzl::SpeedButton1Click() {
    // The warehouse list is found by object name; if it is missing or not a MasterListWindow,
    // nothing happens.
    auto* list = qobject_cast<MasterListWindow*>(forms::object(QStringLiteral("TForm_ckzl")));
    if (!list)
        return;
    list->openAsPicker(this, warehousePickerCaption());
    // This opener shows 选中 without its separator and hides 货位.
    widgets::setControlVisible(list, QStringLiteral("ToolButton9"), false);
    widgets::setControlVisible(list, QStringLiteral("ToolButton14"), false);
}

void Tform_hwzl::BitBtn1Click() {
    if (!writeAllowed())
        return;
    // Rights are checked first, then the next number is read; a failure to read it leaves the form
    // untouched.
    int number = 0;
    try {
        number = service().nextNumber();
    } catch (const sql::Error& e) {
        platform::Application::reportError(e.text());
        return;
    }
    // Both key fields are enabled again because a previous change disabled them.
    m_warehouse->setEnabled(true);
    m_name->setEnabled(true);
    clearLocation();
    m_name->setFocus();
    m_buttons.setEditing(true);
    // Marks the coming save as an add.
    m_changing = false;
    m_code->setText(LocationService::codeOf(number));
    m_number->setText(QString::number(number));
}

void Tform_hwzl::BitBtn5Click() {
    if (!writeAllowed())
        return;
    if (m_warehouse->currentText().isEmpty() || m_name->text().isEmpty()) {
        dialogs::beep();
        dialogs::information(this, QStringLiteral("请选择要修改的仓库名称和货位名称！"));
        return;
    }
    // The key fields are locked, so a change can only touch the description and remark, which are
    // the only fields save updates.
    m_warehouse->setEnabled(false);
    m_name->setEnabled(false);
    m_buttons.setEditing(true);
    m_description->setFocus();
    m_changing = true;
}

void Tform_hwzl::BitBtn3Click() {
    m_warehouse->setEnabled(true);
    m_name->setEnabled(true);
    m_buttons.setEditing(false);
    clearLocation();
}

void Tform_hwzl::BitBtn2Click() {
    // An empty number label reads as 0 through toInt.
    const LocationFields fields{m_warehouse->currentText(), m_name->text(),           m_description->text(),
                                m_remark->toPlainText(),    m_number->text().toInt(), m_code->text()};
    LocationService::Result result;
    try {
        result = service().save(fields, m_changing);
    } catch (const sql::Error& e) {
        platform::Application::reportError(e.text());
        return;
    }
    const QString text = LocationService::messageOf(result);
    switch (result) {
    case LocationService::Result::Modified:
        dialogs::information(this, text);
        // The form is reset without refilling the tree, because the tree text depends only on name
        // and code, which a change cannot edit.
        BitBtn3Click();
        return;
    case LocationService::Result::Added:
        BitBtn3Click();
        // After an add the form is reset and the tree refilled so the new node appears before the
        // message.
        ActhwtreeExecute();
        dialogs::information(this, text);
        return;
    case LocationService::Result::NoName:
    // Errors about the name send focus back to the name field.
    case LocationService::Result::Duplicate:
        dialogs::beep();
        dialogs::information(this, text);
        m_name->setFocus();
        return;
    case LocationService::Result::NoWarehouse:
    case LocationService::Result::UnknownWarehouse:
        dialogs::beep();
        dialogs::information(this, text);
        return;
    }
}

void Tform_hwzl::BitBtn4Click() {
    if (!writeAllowed())
        return;
    // The delete uses the warehouse and name shown in the form, not the tree selection.
    if (m_warehouse->currentText().isEmpty() || m_name->text().isEmpty()) {
        dialogs::beep();
        dialogs::information(this, QStringLiteral("请选择要删除的仓库名称和货位名称！"));
        return;
    }
    if (!dialogs::ask(this, QStringLiteral("删除记录不可恢复，你确定要删除此货位记录吗？")))
        return;
    try {
        service().remove(m_warehouse->currentText(), m_name->text());
        // The form and tree are cleared and refilled only when the delete succeeds.
        m_warehouse->setEditText(QString());
        clearLocation();
        ActhwtreeExecute();
    } catch (const sql::Error& e) {
        platform::Application::reportError(e.text());
        return;
    }
    dialogs::information(this, QStringLiteral("货位信息已成功删除！"));
}

void Tform_hwzl::BitBtn7Click() {
    // A location name is required. The pick writes warehouse-name into ComboBox2 of Tform_bchp
    // (warehouse W1 and location A1 give W1-A1), enables that window, disables the pick button and
    // closes.
    if (m_name->text().isEmpty()) {
        dialogs::beep();
        dialogs::information(this, QStringLiteral("请选择货位！"));
        return;
    }
    QWidget* dialog = forms::window(QStringLiteral("Tform_bchp"));
    writeControl(dialog, QStringLiteral("ComboBox2"), m_warehouse->currentText() + QLatin1Char('-') + m_name->text());
    if (dialog)
        dialog->setEnabled(true);
    m_pick->setEnabled(false);
    close();
}

QWidget* Tform_hwzl::leave() {
    // Picks the window to give back on leaving. A ticked location flag returns the main window and
    // clears the flag so it applies once; otherwise Tform_bchp is returned under the picker
    // caption, and TForm_ckzl in any other case.
    LoginState& state = LoginState::instance();
    if (state.locationTicked()) {
        state.setLocationTicked(false);
        return mainWidget();
    }
    return forms::window(windowTitle() == pickerCaption() ? QStringLiteral("Tform_bchp")
                                                          : QStringLiteral("TForm_ckzl"));
}
