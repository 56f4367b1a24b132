/*
 * Maintains the goods category tree and also serves as the category picker of the goods dialog
 * Tform_bchp. Browsing and editing states are switched by setEditState. m_changing decides whether
 * 保存 changes an existing category or adds a new one. The hidden Edit2 keeps the name being
 * changed, and m_lastClicked keeps the last node clicked. When the caption equals pickerCaption(),
 * writing needs the N25 right, and closing hands control back to the goods dialog; otherwise it
 * goes back to the main widget.
 */
#include "hplb.h"

#include "listwindow.h"
#include "trees.h"

#include "shell/datamodule.h"
#include "shell/forms.h"
#include "shell/loginstate.h"
#include "shell/rightsgate.h"

#include "common/categoryservice.h"
#include "common/categorytree.h"
#include "common/sql.h"
#include "platform/application.h"
#include "platform/dialogs.h"

#include <QCloseEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

Tform_hplb::Tform_hplb(QWidget* parent) : KWindow(parent) {
    setObjectName(QStringLiteral("form_hplb"));
    setWindowTitle(QStringLiteral("货品类别"));
    resize(560, 400);
    auto* layout = new QHBoxLayout(this);

    auto* left = new QVBoxLayout;
    m_tree = new QTreeWidget(this);
    m_tree->setObjectName(QStringLiteral("TreeView1"));
    m_tree->setHeaderHidden(true);
    m_tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_tree->setSelectionBehavior(QAbstractItemView::SelectRows);
    left->addWidget(m_tree, 1);
    m_pick = new QPushButton(QStringLiteral("选中&A"), this);
    m_pick->setObjectName(QStringLiteral("BitBtn7"));
    m_pick->setEnabled(false);
    left->addWidget(m_pick);
    layout->addLayout(left, 1);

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
    // Edit2 and Edit3 are hidden holders. Edit2 keeps the original name during a change, and Edit3
    // keeps the last clicked node.
    m_edit2->hide();
    m_edit3 = new QLineEdit(this);
    m_edit3->setObjectName(QStringLiteral("Edit3"));
    m_edit3->hide();
    const auto button = [this, right](const char* name, const char* caption) {
        auto* b = new QPushButton(QString::fromUtf8(caption), this);
        b->setObjectName(QLatin1String(name));
        right->addWidget(b);
        return b;
    };
    m_add = button("BitBtn1", "添加&A");
    m_add->setDefault(true);
    m_save = button("BitBtn2", "保存&S");
    m_cancel = button("BitBtn3", "取消&C");
    m_delete = button("BitBtn4", "删除&D");
    m_change = button("BitBtn5", "修改&E");
    QPushButton* quit = button("BitBtn6", "退出&X");
    right->addStretch();
    layout->addLayout(right);
    // The window starts in the browsing state, so 保存 and 取消 stay off until adding or changing
    // begins.
    m_save->setEnabled(false);
    m_cancel->setEnabled(false);

    connect(m_tree, &QTreeWidget::itemClicked, this, &Tform_hplb::TreeView1Click);
    connect(m_tree, &QTreeWidget::itemDoubleClicked, this, &Tform_hplb::TreeView1DblClick);
    connect(m_add, &QPushButton::clicked, this, &Tform_hplb::BitBtn1Click);
    connect(m_save, &QPushButton::clicked, this, &Tform_hplb::BitBtn2Click);
    connect(m_cancel, &QPushButton::clicked, this, &Tform_hplb::BitBtn3Click);
    connect(m_delete, &QPushButton::clicked, this, &Tform_hplb::BitBtn4Click);
    connect(m_change, &QPushButton::clicked, this, &Tform_hplb::BitBtn5Click);
    connect(quit, &QPushButton::clicked, this, &Tform_hplb::BitBtn6Click);
    connect(m_pick, &QPushButton::clicked, this, &Tform_hplb::BitBtn7Click);
}

// A new service is made on each call from the data module's current connection.
CategoryService Tform_hplb::service() const {
    return CategoryService(Tform_data::current()->conn(), CategoryTexts::korvex());
}

// The right is checked only in picker mode, where the caption equals pickerCaption(). Any other
// caption allows writing, and a database error counts as refusal.
bool Tform_hplb::writeAllowed() {
    if (windowTitle() != pickerCaption())
        return true;
    try {
        return rights::check(this, QStringLiteral("N25"));
    } catch (const sql::Error& e) {
        platform::Application::reportError(e.text());
        return false;
    }
}

QTreeWidgetItem* Tform_hplb::findNode(const QString& text) const {
    const QList<QTreeWidgetItem*> found = m_tree->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
    // Names are matched exactly at any depth. If a name appears more than once, the first match is
    // returned.
    return found.isEmpty() ? nullptr : found.first();
}

void Tform_hplb::showEvent(QShowEvent* event) {
    // Each opener names the window to give back afterwards; the close handler decides by the caption.
    setMode(windowTitle(), nullptr);
    KWindow::showEvent(event);
    FormShow();
}

void Tform_hplb::FormShow() {
    ActhplbtreeExecute();
    // Each show starts in add mode for the save button.
    m_changing = false;
}

void Tform_hplb::ActhplbtreeExecute() {
    try {
        trees::fill(m_tree, categorytree::build(Tform_data::current()->conn()));
    } catch (const sql::Error& e) {
        platform::Application::reportError(e.text());
    }
}

void Tform_hplb::setEditState(bool editing) {
    m_add->setEnabled(!editing);
    m_delete->setEnabled(!editing);
    m_change->setEnabled(!editing);
    m_save->setEnabled(editing);
    m_cancel->setEnabled(editing);
}

void Tform_hplb::TreeView1Click(QTreeWidgetItem* item) {
    if (!item)
        return;
    // Every click records the node, including in the browsing state, and that is also what 选中
    // hands on.
    m_lastClicked = item->text(0);
    m_edit3->setText(m_lastClicked);
    // In the browsing state (添加 enabled) a click only records the node.
    if (m_add->isEnabled())
        return;
    // While adding or changing, a click chooses the parent.
    if (trees::kindOf(item) == TreeNode::Category && trees::levelOf(item) == 3) {
        dialogs::beep();
        dialogs::information(this, CategoryService::tooDeep());
        return;
    }
    try {
        const std::optional<Category> row = service().find(item->text(0));
        // The parent box gets the stored name, or is cleared when the node has no category row,
        // such as the root.
        m_parent->setText(row ? row->name : QString());
    } catch (const sql::Error& e) {
        platform::Application::reportError(e.text());
        return;
    }
    m_edit1->setFocus();
}

// The lookup can throw sql::Error, and each caller catches it.
void Tform_hplb::loadNode(QTreeWidgetItem* item) {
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

// Also used after a successful add, so the next category can be typed straight away.
void Tform_hplb::startAdding() {
    m_edit1->clear();
    m_edit1->setFocus();
    setEditState(true);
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
        m_edit2->setText(m_lastClicked);
        // The deep-grandchildren message is only a warning; the change goes ahead.
        if (service().hasDeepGrandchildren(m_lastClicked))
            dialogs::information(this, CategoryService::deepWarning());
        loadNode(item);
    } catch (const sql::Error& e) {
        platform::Application::reportError(e.text());
        return;
    }
    // Editing starts only after the node loaded without a database error.
    setEditState(true);
    m_changing = true;
}

void Tform_hplb::BitBtn3Click() {
    setEditState(false);
    m_edit1->clear();
    m_parent->clear();
    m_edit1->setFocus();
}

void Tform_hplb::BitBtn2Click() {
    CategoryOutcome outcome;
    try {
        // A change passes the original name kept in Edit2 along with the new name and parent,
        // while an add passes only the new name and parent.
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
    if (m_changing) {
        // After a change, the fields are cleared, the buttons return to browsing, and the tree is
        // reloaded. After an add, add mode stays on.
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
    if (!item || !item->isSelected())
        return;
    if (!writeAllowed())
        return;
    // Only a level-3 category gets the plain question. Any other node, including the root or a
    // non-category node, gets the warning that its sub-categories go too.
    const bool lowest = trees::kindOf(item) == TreeNode::Category && trees::levelOf(item) == 3;
    if (lowest) {
        if (!dialogs::confirm(this, QStringLiteral("你确定要删除此类别信息吗？")))
            return;
    } else {
        dialogs::beep();
        if (!dialogs::confirm(this, QStringLiteral("此类别为父类别，如果删除，它的子类别将全部被删除,确定要删除？")))
            return;
    }
    try {
        service().remove(item->text(0));
    } catch (const sql::Error& e) {
        platform::Application::reportError(e.text());
        return;
    }
    ActhplbtreeExecute();
    dialogs::information(this, CategoryTexts::korvex().deleted);
}

void Tform_hplb::BitBtn6Click() {
    close();
}

void Tform_hplb::BitBtn7Click() {
    if (m_lastClicked.isEmpty()) {
        dialogs::beep();
        dialogs::information(this, CategoryTexts::korvex().select);
        return;
    }
    QWidget* dialog = forms::window(QStringLiteral("Tform_bchp"));
    // The last clicked name goes into the goods dialog's ComboBox3, and that dialog is enabled
    // again before this window closes.
    writeControl(dialog, QStringLiteral("ComboBox3"), m_lastClicked);
    if (dialog)
        dialog->setEnabled(true);
    close();
    m_pick->setEnabled(false);
}

void Tform_hplb::closeEvent(QCloseEvent* event) {
    // In picker mode the goods dialog is enabled again; otherwise the main widget is, so whichever
    // window was disabled before this opened can be used again.
    QWidget* back = windowTitle() == pickerCaption() ? forms::window(QStringLiteral("Tform_bchp")) : mainWidget();
    if (back)
        back->setEnabled(true);
    m_pick->setEnabled(false);
    KWindow::closeEvent(event);
}
