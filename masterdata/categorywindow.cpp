/*
 * An editor for the goods-category tree: the tree on the left, the name box Edit1 and parent box
 * on the right, and a set of edit buttons. The tree is rebuilt from categorytree::build when the
 * window shows and after each save or delete. m_changing tells save whether to add or change. The
 * hidden Edit2 keeps the name being changed and Edit3 the last clicked node. When the window is
 * open as a picker, its caption is pickerCaption(); writes then need right N25, and the pick
 * button hands the last clicked name to Tform_bchp's ComboBox3.
 */
#include "categorywindow.h"

#include "listwindow.h"
#include "trees.h"

#include "shell/datamodule.h"
#include "shell/loginstate.h"
#include "shell/rightsgate.h"
#include "widgets/windowregistry.h"

#include "common/categoryservice.h"
#include "common/categorytree.h"
#include "common/sql.h"
#include "platform/application.h"
#include "platform/dialogs.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

Tform_hplb::Tform_hplb(QWidget* parent) : TreeEditorWindow(parent) {
    setObjectName(QStringLiteral("form_hplb"));
    setWindowTitle(QStringLiteral("货品类别"));
    resize(560, 400);
    auto* layout = new QHBoxLayout(this);

    const widgets::TreeColumn left = widgets::treeColumn(this, layout);
    m_tree = left.tree;
    m_tree->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_pick = left.pick;

    auto* right = new QVBoxLayout;
    auto* form = new QFormLayout;
    m_edit1 = new QLineEdit(this);
    m_edit1->setObjectName(QStringLiteral("Edit1"));
    m_parent = new QLineEdit(this);
    m_parent->setObjectName(QStringLiteral("combobox1"));
    form->addRow(QStringLiteral("货品类别："), m_edit1);
    form->addRow(QStringLiteral("从属于："), m_parent);
    right->addLayout(form);
    m_edit2 = new QLineEdit(this);
    m_edit2->setObjectName(QStringLiteral("Edit2"));
    m_edit2->hide();
    m_edit3 = new QLineEdit(this);
    m_edit3->setObjectName(QStringLiteral("Edit3"));
    m_edit3->hide();
    m_buttons = widgets::editButtons(this);
    m_buttons.add->setDefault(true);
    for (QPushButton* b : {m_buttons.add, m_buttons.save, m_buttons.cancel, m_buttons.remove, m_buttons.change,
                           m_buttons.quit})
        right->addWidget(b);
    right->addStretch();
    layout->addLayout(right);

    connect(m_tree, &QTreeWidget::itemClicked, this, &Tform_hplb::TreeView1Click);
    connect(m_tree, &QTreeWidget::itemDoubleClicked, this, &Tform_hplb::TreeView1DblClick);
    widgets::connectHandlers(this, {m_buttons.add, m_buttons.save, m_buttons.cancel, m_buttons.remove, m_buttons.change,
                                    m_buttons.quit, m_pick});
}

CategoryService Tform_hplb::service() const {
    return CategoryService(Tform_data::current()->conn(), CategoryTexts::korvex());
}

bool Tform_hplb::writeAllowed() {
    // Under its own caption the window may always write; only as a picker is the N25 right
    // checked. A failed check query counts as no.
    if (windowTitle() != pickerCaption())
        return true;
    try {
        return rights::check(this, QStringLiteral("N25"));
    } catch (const sql::Error& e) {
        platform::Application::reportError(e.text());
        return false;
    }
}

void Tform_hplb::showEvent(QShowEvent* event) {
    // Each opener names the window to give back afterwards; the close handler decides by the caption.
    setMode(windowTitle(), nullptr);
    TreeEditorWindow::showEvent(event);
}

void Tform_hplb::FormShow() {
    ActhplbtreeExecute();
    // Each showing starts in add mode.
    m_changing = false;
}

void Tform_hplb::ActhplbtreeExecute() {
    try {
        trees::fill(m_tree, categorytree::build(Tform_data::current()->conn()));
    } catch (const sql::Error& e) {
        platform::Application::reportError(e.text());
    }
}

void Tform_hplb::TreeView1Click(QTreeWidgetItem* item) {
    if (!item)
        return;
    // The last clicked name is kept on every click, for the pick button, even when the click does
    // nothing more.
    m_lastClicked = item->text(0);
    m_edit3->setText(m_lastClicked);
    // The add button is enabled only outside editing, and there a click only selects.
    if (m_buttons.add->isEnabled())
        return;
    // While adding or changing, a click chooses the parent.
    if (trees::kindOf(item) == TreeNode::Category && trees::levelOf(item) == 3) {
        dialogs::beep();
        dialogs::information(this, CategoryService::tooDeep());
        return;
    }
    try {
        const std::optional<Category> row = service().find(item->text(0));
        // A node with no stored row leaves the parent box empty.
        m_parent->setText(row ? row->name : QString());
    } catch (const sql::Error& e) {
        platform::Application::reportError(e.text());
        return;
    }
    m_edit1->setFocus();
}

void Tform_hplb::loadNode(QTreeWidgetItem* item) {
    // An sql::Error goes to the caller. A name with no stored row empties both boxes.
    const std::optional<Category> row = service().find(item->text(0));
    m_edit1->setText(row ? row->name : QString());
    m_parent->setText(row ? row->parent : QString());
    m_edit1->setFocus();
    m_lastClicked = item->text(0);
}

void Tform_hplb::TreeView1DblClick(QTreeWidgetItem* item) {
    if (!item)
        return;
    try {
        loadNode(item);
    } catch (const sql::Error& e) {
        platform::Application::reportError(e.text());
    }
}

void Tform_hplb::startAdding() {
    m_edit1->clear();
    m_edit1->setFocus();
    m_buttons.setEditing(true);
    // Clearing m_changing makes the next save an add.
    m_changing = false;
}

void Tform_hplb::BitBtn1Click() {
    if (!writeAllowed())
        return;
    startAdding();
}

void Tform_hplb::BitBtn5Click() {
    if (!writeAllowed())
        return;
    QTreeWidgetItem* item = m_tree->currentItem();
    try {
        // Only a stored category can be changed; the root and a node whose row has gone are none.
        if (!item || !item->isSelected() || !service().find(item->text(0))) {
            dialogs::beep();
            dialogs::information(this, CategoryTexts::korvex().select);
            return;
        }
        m_lastClicked = item->text(0);
        m_edit3->setText(m_lastClicked);
        // Edit2 keeps the old name, which the save uses to find the row even if Edit1 is edited.
        m_edit2->setText(m_lastClicked);
        if (service().hasDeepGrandchildren(m_lastClicked))
            dialogs::information(this, CategoryService::deepWarning());
        loadNode(item);
    } catch (const sql::Error& e) {
        platform::Application::reportError(e.text());
        return;
    }
    m_buttons.setEditing(true);
    m_changing = true;
}

void Tform_hplb::BitBtn3Click() {
    m_buttons.setEditing(false);
    m_edit1->clear();
    m_parent->clear();
    m_edit1->setFocus();
}

void Tform_hplb::BitBtn2Click() {
    CategoryOutcome outcome;
    try {
        // Changing uses Edit2 as the old name; adding uses only the new name and the parent.
        outcome = m_changing ? service().change(m_edit2->text(), m_edit1->text(), m_parent->text())
                             : service().add(m_edit1->text(), m_parent->text());
    } catch (const sql::Error& e) {
        platform::Application::reportError(e.text());
        return;
    }
    if (!outcome.ok) {
        if (outcome.beep)
            dialogs::beep();
        dialogs::information(this, outcome.text);
        return;
    }
    dialogs::information(this, outcome.text);
    // After a change, the window leaves editing and returns to add mode. After an add, Edit1 is
    // cleared for another add, while the parent box keeps its value.
    if (m_changing) {
        BitBtn3Click();
        ActhplbtreeExecute();
        m_changing = false;
    } else {
        startAdding();
        ActhplbtreeExecute();
    }
}

void Tform_hplb::BitBtn4Click() {
    QTreeWidgetItem* item = m_tree->currentItem();
    // Nothing is asked or checked until a node is selected.
    if (!item || !item->isSelected())
        return;
    if (!writeAllowed())
        return;
    // A level 3 category is passed as lowest, which chooses how the delete is confirmed.
    const bool lowest = trees::kindOf(item) == TreeNode::Category && trees::levelOf(item) == 3;
    if (!widgets::confirmCategoryDelete(this, lowest))
        return;
    try {
        service().remove(item->text(0));
    } catch (const sql::Error& e) {
        platform::Application::reportError(e.text());
        return;
    }
    ActhplbtreeExecute();
    dialogs::information(this, CategoryTexts::korvex().deleted);
}

void Tform_hplb::BitBtn7Click() {
    // The pick needs a clicked node; the name goes to Tform_bchp's ComboBox3, which is enabled
    // again if that window exists.
    if (m_lastClicked.isEmpty()) {
        dialogs::beep();
        dialogs::information(this, CategoryTexts::korvex().select);
        return;
    }
    QWidget* dialog = forms::window(QStringLiteral("Tform_bchp"));
    writeControl(dialog, QStringLiteral("ComboBox3"), m_lastClicked);
    if (dialog)
        dialog->setEnabled(true);
    close();
    // The pick button is disabled again once the name has been handed over.
    m_pick->setEnabled(false);
}

QWidget* Tform_hplb::leave() {
    // As a picker the window gives back Tform_bchp; otherwise it gives back the main widget.
    return windowTitle() == pickerCaption() ? forms::window(QStringLiteral("Tform_bchp")) : mainWidget();
}
