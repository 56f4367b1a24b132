#pragma once
#include "formwindow.h"

#include <QList>
#include <QString>

class QBoxLayout;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

// The pieces of the windows that keep a tree on the left and edit one node of it on the right (goods categories,
// storage locations): the tree, the six buttons that add, save, cancel, delete, change and leave, and 选中 for the
// window's picker use. Each window lays them out and keeps its own captions and rules.
namespace widgets {

// TreeView1: no header; the window adds what else its tree needs.
QTreeWidget* nodeTree(QWidget* window);
// The read-only tree with 选中 under it, in a column of its own at the left of `into`, taking the room there is.
struct TreeColumn {
    QTreeWidget* tree;
    QPushButton* pick;
};
TreeColumn treeColumn(QWidget* window, QBoxLayout* into);
// The first node of that text anywhere in the tree, nullptr when there is none.
QTreeWidgetItem* findNode(const QTreeWidget* tree, const QString& text);

// 添加&A BitBtn1, 保存&S BitBtn2, 取消&C BitBtn3, 删除&D BitBtn4, 修改&E BitBtn5 and 退出&X BitBtn6, made in that
// order; 保存 and 取消 start off.
struct EditButtons {
    QPushButton* add;
    QPushButton* save;
    QPushButton* cancel;
    QPushButton* remove;
    QPushButton* change;
    QPushButton* quit;
    // Editing: only 保存 and 取消 on; otherwise only 添加, 删除 and 修改 (退出 stays as it is).
    void setEditing(bool editing) const;
};
EditButtons editButtons(QWidget* window);
// 选中&A BitBtn7, off until a picker opens the window.
QPushButton* pickButton(QWidget* window);
// Each button runs the window's handler named after it (BitBtn1 runs BitBtn1Click); a button whose window has no
// such handler is left unconnected.
void connectHandlers(QWidget* window, const QList<QPushButton*>& buttons);

// Before a category goes: a lowest-level one is confirmed plainly, a parent with a beep and the word that every
// category below it goes too. True when the user agreed.
bool confirmCategoryDelete(QWidget* parent, bool lowest);

// Such a window: made afresh (FormShow) at every show; 退出 closes it; closing it enables the window it goes back
// to and turns 选中 off.
class TreeEditorWindow : public FormWindow {
    Q_OBJECT
public:
    using FormWindow::FormWindow;
    QTreeWidget* tree() const { return m_tree; }
    // Saving changes the node being edited rather than adding one.
    bool isChanging() const { return m_changing; }
    // The node of that text (the first one found), nullptr when the tree has none.
    QTreeWidgetItem* findNode(const QString& text) const;

public slots:
    void BitBtn6Click(); // 退出

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    // Run as the window closes: the window to enable again (nullptr: none), after what leaving undoes.
    virtual QWidget* leave() = 0;

    QTreeWidget* m_tree = nullptr;
    EditButtons m_buttons{};
    QPushButton* m_pick = nullptr;
    bool m_changing = false;
};

} // namespace widgets
