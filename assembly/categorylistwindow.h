#pragma once
#include "modulewindow.h"

#include <QList>

class QHBoxLayout;
class QLabel;
class QPushButton;
class QTableWidget;
class QTreeWidget;

namespace zelmar {

// The lists under the category tree (the models, the goods chooser): the tool bar, the tree at the left and the list
// at the right, 选中 shown only while a window uses the list as its chooser, the status line. Showing the window, a
// click in the tree and 刷新 list the rows the same way for both; each says what its rows are.
class CategoryListWindow : public widgets::FormWindow {
    Q_OBJECT
public:
    QTableWidget* grid() const { return m_grid; }
    QTreeWidget* tree() const { return m_tree; }
    QString selectedCategory() const { return m_category; }
    // 选中 is shown: the list serves another window as its chooser.
    bool choosing() const;
    void selectRow(int row);

public slots:
    void FormShow() override;
    void TreeView1Click();
    void ToolButton13Click();             // 刷新
    virtual void ToolButton15Click() = 0; // 选中

protected:
    using FormWindow::FormWindow;
    // The tool bar: the window's own buttons, then 选中 (hidden) and 退出.
    QHBoxLayout* toolBar(const QList<QPushButton*>& own);
    // The tree, the list with its column widths, and the status line.
    void makeTreeAndList(const QList<int>& widths);
    void status(const QString& text);
    void closeEvent(QCloseEvent* event) override;
    // Each lists its rows: all of them, those of the category, all read again. Throw sql::Error.
    virtual void listAll() = 0;
    virtual void listCategory(const QString& category) = 0;
    virtual void listRefreshed() = 0;

    QTreeWidget* m_tree = nullptr;
    QTableWidget* m_grid = nullptr;
    QPushButton* m_pick = nullptr;
    QLabel* m_status = nullptr;
    QString m_category;
};

} // namespace zelmar
