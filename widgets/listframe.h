#pragma once
#include <QHash>
#include <QList>
#include <QString>

class QAbstractItemModel;
class QLabel;
class QTableView;
class QToolBar;
class QToolButton;
class QVBoxLayout;
class QWidget;

namespace widgets {

// The shape of a master-data list window, built on the window itself: the tool bar (ToolBar1, text-only buttons)
// at the top, then the body with the read-only grid (DBGrid1, one selected row at a time), then the status bar
// (StatusBar1: "提示" and the panel StatusPanel1). The window adds its own tools, columns and rules.
class ListFrame {
public:
    // `widths` are the least widths of the model's columns: a longer title or value widens its column.
    ListFrame(QWidget* window, QAbstractItemModel* model, const QList<int>& widths);

    QToolBar* toolBar() const { return m_toolBar; }
    QTableView* grid() const { return m_grid; }
    // Where the window puts what goes beside or above the grid.
    QVBoxLayout* body() const { return m_body; }

    // A text button at the end of the tool bar (after a separator when asked), named `name`; its tool-bar action
    // is `name`Action and rides in the button's property "toolAction", through which it is shown and hidden.
    QToolButton* addTool(const QString& name, const QString& caption, bool separatorBefore = false);
    QToolButton* tool(const QString& name) const { return m_tools.value(name); }

    QString status() const;
    void setStatus(const QString& text);

private:
    QToolBar* m_toolBar;
    QVBoxLayout* m_body;
    QTableView* m_grid;
    QLabel* m_panel1;
    QHash<QString, QToolButton*> m_tools;
};

} // namespace widgets
