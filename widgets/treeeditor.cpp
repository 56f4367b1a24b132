/*
 * Supplies the pieces of the tree editor windows and their base class. treeColumn stacks a
 * read-only tree over a disabled 选中 button. editButtons makes the six edit buttons, and setEditing
 * switches between the editing and browsing sets. connectHandlers ties each button's clicked
 * signal to a slot on the window that it finds by name through the meta-object. TreeEditorWindow
 * rebuilds itself through FormShow after every show; on close it calls the subclass's leave(),
 * enables whatever window that returns, and turns 选中 off.
 */
#include "treeeditor.h"

#include "formkit.h"

#include "platform/dialogs.h"

#include <QBoxLayout>
#include <QCloseEvent>
#include <QMetaMethod>
#include <QPushButton>
#include <QTreeWidget>

namespace widgets {

QTreeWidget* nodeTree(QWidget* window) {
    auto* tree = new QTreeWidget(window);
    tree->setObjectName(QStringLiteral("TreeView1"));
    tree->setHeaderHidden(true);
    return tree;
}

TreeColumn treeColumn(QWidget* window, QBoxLayout* into) {
    auto* column = new QVBoxLayout;
    // pick is filled in below, by pickButton(), which also turns it off.
    TreeColumn c{nodeTree(window), nullptr};
    c.tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    column->addWidget(c.tree, 1);
    c.pick = pickButton(window);
    column->addWidget(c.pick);
    into->addLayout(column, 1);
    return c;
}

QTreeWidgetItem* findNode(const QTreeWidget* tree, const QString& text) {
    // The search is recursive, so it covers every level, and it matches the whole text of column
    // 0; the first match in findItems' order is returned.
    const QList<QTreeWidgetItem*> found = tree->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
    return found.isEmpty() ? nullptr : found.first();
}

EditButtons editButtons(QWidget* window) {
    EditButtons b{button(QStringLiteral("添加&A"), QStringLiteral("BitBtn1"), window),
                  button(QStringLiteral("保存&S"), QStringLiteral("BitBtn2"), window),
                  button(QStringLiteral("取消&C"), QStringLiteral("BitBtn3"), window),
                  button(QStringLiteral("删除&D"), QStringLiteral("BitBtn4"), window),
                  button(QStringLiteral("修改&E"), QStringLiteral("BitBtn5"), window),
                  button(QStringLiteral("退出&X"), QStringLiteral("BitBtn6"), window)};
    // Starts in browsing state: 保存 and 取消 off, the other edit buttons on.
    b.setEditing(false);
    return b;
}

void EditButtons::setEditing(bool editing) const {
    add->setEnabled(!editing);
    remove->setEnabled(!editing);
    change->setEnabled(!editing);
    save->setEnabled(editing);
    cancel->setEnabled(editing);
}

QPushButton* pickButton(QWidget* window) {
    QPushButton* pick = button(QStringLiteral("选中&A"), QStringLiteral("BitBtn7"), window);
    pick->setEnabled(false);
    return pick;
}

void connectHandlers(QWidget* window, const QList<QPushButton*>& buttons) {
    // Uses the QMetaMethod overload of connect, because the handler is known only at run time, by
    // its name.
    const QMetaMethod clicked = QMetaMethod::fromSignal(&QAbstractButton::clicked);
    const QMetaObject* meta = window->metaObject();
    for (QPushButton* b : buttons) {
        // BitBtn4 looks for "BitBtn4Click()"; only a handler without arguments that the window's
        // meta-object registers (a slot, for example) is found. The name goes through Latin-1.
        const int handler = meta->indexOfMethod(QByteArray(b->objectName().toLatin1() + "Click()").constData());
        if (handler >= 0)
            QObject::connect(b, clicked, window, meta->method(handler));
    }
}

QTreeWidgetItem* TreeEditorWindow::findNode(const QString& text) const {
    // Relies on the subclass having set m_tree beforehand.
    return widgets::findNode(m_tree, text);
}

void TreeEditorWindow::BitBtn6Click() {
    close();
}

void TreeEditorWindow::showEvent(QShowEvent* event) {
    // The base class handles the show first; FormShow runs after it.
    FormWindow::showEvent(event);
    FormShow();
}

void TreeEditorWindow::closeEvent(QCloseEvent* event) {
    // leave() runs before the base close handling; a null result enables nothing.
    if (QWidget* back = leave())
        back->setEnabled(true);
    // Turned off at every close, so a later opening without a picker starts with it off.
    m_pick->setEnabled(false);
    FormWindow::closeEvent(event);
}

bool confirmCategoryDelete(QWidget* parent, bool lowest) {
    if (lowest)
        return dialogs::confirm(parent, QStringLiteral("你确定要删除此类别信息吗？"));
    // Only the parent case beeps, and it beeps before asking; the function returns whatever the
    // confirmation returns.
    dialogs::beep();
    return dialogs::confirm(parent, QStringLiteral("此类别为父类别，如果删除，它的子类别将全部被删除,确定要删除？"));
}

} // namespace widgets
