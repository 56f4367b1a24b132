/*
 * Edits the category tree through CategoryService on Tform_data's connection, using this module's
 * message texts. The add and change buttons enter editing mode, and save calls add or change
 * according to m_modifyMode. Cancel returns to idle, and delete asks for confirmation. Every write
 * passes the "N4" right through mayWrite, and the tree is refilled after each successful write.
 * When opened as a chooser, the pick button emits chosen for the current category and closes the
 * window.
 */
#include "modulecategorywindow.h"

#include "datamodule.h"
#include "modulewidgets.h"
#include "modulewindow.h"

#include "common/categoryservice.h"
#include "common/sql.h"
#include "platform/application.h"
#include "platform/dialogs.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace zelmar {
namespace {

// The braced list is positional, so its order follows CategoryTexts' members; select and deleted
// are used by name below.
CategoryTexts texts() {
    return {rootCaption(),
            QStringLiteral("项目类别和从属于不可以相同！"),
            QStringLiteral("请录入项目类别！"),
            QStringLiteral("录入项目类别已经存在！"),
            QStringLiteral("项目父类别增加成功！"),
            QStringLiteral("项目子类别增加成功！"),
            QStringLiteral("项目父类别修改成功！"),
            QStringLiteral("商品类别修改成功！"),
            QStringLiteral("商品类别已经被删除！"),
            QStringLiteral("请选择商品类别！")};
}

// A fresh service is built for each call with the current connection.
CategoryService service() {
    return CategoryService(Tform_data::instance().conn(), texts());
}

// Categories are the bill of materials' work: whatever road reached this window, a write asks for that right.
bool mayWrite(QWidget* window) {
    return gate(window, QStringLiteral("N4"));
}

} // namespace

Tform_hplb::Tform_hplb(QWidget* parent) : widgets::FormWindow(parent) {
    setObjectName(QStringLiteral("Tform_hplb"));
    resize(520, 400);
    m_tree = widgets::nodeTree(this);
    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("Edit1"));
    m_parent = new QLineEdit(this);
    m_parent->setObjectName(QStringLiteral("combobox1"));
    m_buttons = widgets::editButtons(this);
    m_pick = widgets::pickButton(this);

    auto* fields = new QGridLayout;
    fields->addWidget(new QLabel(QStringLiteral("商品类别:"), this), 0, 0);
    fields->addWidget(m_name, 0, 1);
    fields->addWidget(new QLabel(QStringLiteral("从属于:"), this), 1, 0);
    fields->addWidget(m_parent, 1, 1);
    auto* buttons = new QVBoxLayout;
    for (QPushButton* b :
         {m_buttons.add, m_buttons.save, m_buttons.cancel, m_buttons.remove, m_buttons.change, m_pick, m_buttons.quit})
        buttons->addWidget(b);
    buttons->addStretch();
    auto* right = new QVBoxLayout;
    right->addLayout(fields);
    right->addLayout(buttons);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(m_tree, 1);
    layout->addLayout(right);

    platform::connectGuarded(m_tree, &QTreeWidget::itemClicked, this, &Tform_hplb::TreeView1Click);
    platform::connectGuarded(m_tree, &QTreeWidget::itemDoubleClicked, this, &Tform_hplb::TreeView1DblClick);
    // 退出 has no handler of its own here: it closes the window.
    widgets::connectHandlers(
        this, {m_buttons.add, m_buttons.save, m_buttons.cancel, m_buttons.remove, m_buttons.change, m_pick});
    connect(m_buttons.quit, &QPushButton::clicked, this, &QWidget::close);
    idle();
}

// With m_modifyMode cleared, the next save adds rather than changes.
void Tform_hplb::idle() {
    m_buttons.setEditing(false);
    m_modifyMode = false;
}

// Only this road enables the pick button; BitBtn7Click disables it again after choosing.
void Tform_hplb::openAsChooser(QWidget* editor) {
    openFrom(editor, QStringLiteral("类别资料--选择类别"));
    m_pick->setEnabled(true);
}

// Runs the click handler as a user click would, so m_current and, while editing, the parent box
// follow the node.
bool Tform_hplb::selectNode(const QString& name) {
    QTreeWidgetItem* found = widgets::findNode(m_tree, name);
    if (!found)
        return false;
    m_tree->setCurrentItem(found);
    TreeView1Click();
    return true;
}

void Tform_hplb::FormShow() {
    m_name->clear();
    m_parent->clear();
    m_current.clear();
    idle();
    try {
        fillCategoryTree(m_tree, Tform_data::instance().conn());
    } catch (const sql::Error& e) {
        dialogs::error(this, e.text());
    }
}

// m_current is always recorded. While the add button is enabled the click does nothing more;
// otherwise a level-3 node is refused as a parent, and the root clears the parent box so the new
// category is top-level.
void Tform_hplb::TreeView1Click() {
    QTreeWidgetItem* item = m_tree->currentItem();
    if (!item)
        return;
    m_current = item->text(0);
    if (m_buttons.add->isEnabled())
        return;
    if (nodeLevel(item) == 3) {
        dialogs::beep();
        dialogs::information(this, CategoryService::tooDeep());
        return;
    }
    m_parent->setText(nodeLevel(item) == 0 ? QString() : m_current);
    m_name->setFocus();
}

// The root has no category row, so double-clicking it loads nothing.
void Tform_hplb::TreeView1DblClick() {
    QTreeWidgetItem* item = m_tree->currentItem();
    if (!item || nodeLevel(item) == 0)
        return;
    m_current = item->text(0);
    try {
        if (const auto c = service().find(m_current)) {
            m_name->setText(c->name);
            m_parent->setText(c->parent);
        }
    } catch (const sql::Error& e) {
        dialogs::error(this, e.text());
    }
}

void Tform_hplb::editing(bool modify) {
    m_name->setFocus();
    m_buttons.setEditing(true);
    m_modifyMode = modify;
}

void Tform_hplb::BitBtn1Click() {
    if (!mayWrite(this))
        return;
    m_name->clear();
    editing(false);
}

// The original name is kept in m_modifying because the name box may be renamed before saving.
// Errors from the deep-grandchildren probe are ignored, since it only drives a warning.
void Tform_hplb::BitBtn5Click() {
    QTreeWidgetItem* item = m_tree->currentItem();
    if (!item || nodeLevel(item) == 0) {
        dialogs::beep();
        dialogs::information(this, texts().select);
        return;
    }
    if (!mayWrite(this))
        return;
    m_modifying = item->text(0);
    try {
        if (service().hasDeepGrandchildren(m_modifying))
            dialogs::information(this, CategoryService::deepWarning());
    } catch (const sql::Error&) {
    }
    TreeView1DblClick();
    editing(true);
}

// A refused outcome leaves the window in editing mode. After a change, cancel resets everything;
// after an add, the name box is cleared for the next entry and the parent box is kept.
void Tform_hplb::BitBtn2Click() {
    if (!mayWrite(this))
        return;
    try {
        const CategoryOutcome r = m_modifyMode ? service().change(m_modifying, m_name->text(), m_parent->text())
                                               : service().add(m_name->text(), m_parent->text());
        if (r.beep)
            dialogs::beep();
        dialogs::information(this, r.text);
        if (!r.ok)
            return;
        fillCategoryTree(m_tree, Tform_data::instance().conn());
        if (m_modifyMode) {
            BitBtn3Click();
        } else {
            m_name->clear();
            m_name->setFocus();
        }
    } catch (const sql::Error& e) {
        dialogs::error(this, e.text());
    }
}

void Tform_hplb::BitBtn3Click() {
    idle();
    m_name->clear();
    m_parent->clear();
    m_name->setFocus();
}

void Tform_hplb::BitBtn4Click() {
    QTreeWidgetItem* item = m_tree->currentItem();
    if (!item || nodeLevel(item) == 0) {
        dialogs::beep();
        dialogs::information(this, texts().select);
        return;
    }
    if (!mayWrite(this))
        return;
    const QString name = item->text(0);
    // Level-3 nodes get a different confirmation.
    if (!widgets::confirmCategoryDelete(this, nodeLevel(item) == 3))
        return;
    try {
        service().remove(name);
        fillCategoryTree(m_tree, Tform_data::instance().conn());
        m_current.clear();
        dialogs::information(this, texts().deleted);
    } catch (const sql::Error& e) {
        dialogs::error(this, e.text());
    }
}

// The root and an empty selection cannot be picked.
void Tform_hplb::BitBtn7Click() {
    QTreeWidgetItem* item = m_tree->currentItem();
    if (m_current.isEmpty() || !item || nodeLevel(item) == 0) {
        dialogs::beep();
        dialogs::information(this, texts().select);
        return;
    }
    emit chosen(m_current);
    m_pick->setEnabled(false);
    close();
}

} // namespace zelmar
