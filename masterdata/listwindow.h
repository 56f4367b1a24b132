#pragma once
#include "masterfind.h"

#include "widgets/formwindow.h"
#include "widgets/listframe.h"

#include "common/listmodel.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QPointer>
#include <QSqlRecord>
#include <QStringList>
#include <functional>
#include <optional>

class QTableView;
class QToolBar;
class QToolButton;
class QVBoxLayout;

// One column of a grid bound to a dataset: the field shown, its title and width, and how its value is written.
struct ColumnSpec {
    enum Format { Plain, Amount, Quantity }; // Quantity: plain number text
    QString field;
    QString title;
    int width = 80;
    Format format = Plain;
    bool centredTitle = false;
};

// The chosen fields of a dataset, in the grid's order; amounts formatted with the set's amount format.
class DatasetColumns : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit DatasetColumns(const QList<ColumnSpec>& columns, QObject* parent = nullptr);
    void setSource(sql::ListModel* source);
    sql::ListModel* source() const { return m_source.data(); }
    QSqlRecord record(int row) const;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    // Long lists are fetched from the source as the view scrolls.
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    int fieldOf(int column) const;
    QList<ColumnSpec> m_columns;
    QPointer<sql::ListModel> m_source;
    QList<QMetaObject::Connection> m_connections;
    mutable QList<int> m_fields; // the source's column of each grid column, found once per listing
};

// What a pick hands to the window that opened a list as a picker, by the list's caption.
struct PickTarget {
    QString caption;     // the picker caption, e.g. "入库单-选择仓库"
    QStringList callers; // windows enabled by a pick and by closing (the first one receives the value)
    QString field;       // control of the caller that receives the record's name; empty when `write` does it
    std::function<void(QObject* caller, const QSqlRecord& row)> write; // writes of their own (goods lines ...)
    QStringList followUps;       // caller's handlers run after the write, in order
    QString nextFocus;           // caller's control focused afterwards
    bool keepPickButton = false; // 选中 stays visible after the pick and when the list closes
};

// Writes a value into a named control of a window (line edit, combo box, label, grid cell ...).
void writeControl(QObject* window, const QString& control, const QString& value);
// Runs a named handler of a window (a slot or invokable); false when the window has none.
bool runHandler(QObject* window, const QString& handler);
void focusControl(QObject* window, const QString& control);

// The common master list: tool bar, read-only grid on a dataset of the data module, status bar; the caption is
// the mode (menu: the title + 【name】; picker: caller-选择kind).
class MasterListWindow : public widgets::FormWindow {
    Q_OBJECT
public:
    MasterListWindow(const QString& dataset, const QList<ColumnSpec>& columns, const QString& menuName,
                     QWidget* parent = nullptr);

    QString datasetName() const { return m_dataset; }
    sql::ListModel* dataset() const;
    QTableView* grid() const { return m_frame.grid(); }
    QToolBar* toolBar() const { return m_frame.toolBar(); }
    QToolButton* tool(const QString& name) const { return m_frame.tool(name); }

    int rowCount() const;
    int currentRow() const;
    QSqlRecord currentRecord() const;
    void setCurrentRow(int row);

    QString status() const;
    void setStatus(const QString& text);

    QString menuCaption() const; // the title + 【name】
    bool isMenuMode() const { return windowTitle() == menuCaption(); }
    // The picks of this list; the caption chooses one.
    virtual QList<PickTarget> pickTargets() const = 0;
    std::optional<PickTarget> pickTarget() const;

    // The opener's side of the picker protocol: show, 选中 visible, caller disabled, caption.
    void openAsPicker(QWidget* caller, const QString& caption);

    // The tools that need a row (the list names them), on or off together.
    void setRowToolsEnabled(bool enabled);
    // The dataset read again, the current row kept where the list still reaches it.
    void reloadRows();

public slots:
    void previousRow(); // 上一
    void nextRow();     // 下一
    void pickCurrent(); // 选中 and a grid double-click
    void exitList();    // 退出

protected:
    QToolButton* addTool(const QString& name, const QString& caption, bool separatorBefore = false);
    // 选中 (hidden until a picker opens the list): it hands the current record over, as a grid double-click does.
    QToolButton* addPickTool(const QString& name, const QString& caption, bool separatorBefore = false);
    // The separator beside 选中 where the list has one: a narrow dead button of its own, shown and hidden with it.
    void addPickSeparator(const QString& name);
    // The show handler failed: said as an unexpected error, and the main window is given back.
    void showFailed();
    // Shows or hides the pick button (and the separator beside it, where the list has one).
    virtual void setPickVisible(bool visible);
    // The list's own handling of a pick with a target; default: the protocol of the common design.
    virtual void pickInto(const PickTarget& target, const QSqlRecord& row);
    // What a pick with no target (or on an empty list) does; default: nothing, the list stays open.
    virtual void pickWithoutTarget() {}
    // The field whose value a simple pick writes.
    virtual QString nameField() const = 0;
    // Buttons hidden whenever the list closes.
    virtual QStringList menuOnlyTools() const { return {"ToolButton2", "ToolButton3", "ToolButton10"}; }
    QVBoxLayout* body() const { return m_frame.body(); }
    void rebind();
    void setRowTools(const QStringList& names) { m_rowTools = names; }
    // 删除 as the lists do it: on an empty list "当前没有记录可以删除！"; otherwise `question`, then `remove` on the
    // current record and the list read again ("删除记录"; a failure is reported and the list left as it is). The
    // row tools go off once the list is empty.
    void deleteCurrent(const QString& question, const std::function<void(const QSqlRecord&)>& remove);
    // 查询: the find dialog over this list, for the fields of `kind`.
    void openFind(MasterFind::Kind kind);
    // A write reached outside the list's menu command (`menu` false: a picker) asks for that command's right
    // first, as the menu's gate would. False when refused or when the right could not be asked (both said).
    bool allowedOutsideMenu(bool menu, const QString& key);

    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

    QString m_pickTool = QStringLiteral("ToolButton10");
    QString m_pickSeparator;

private:
    QString m_dataset;
    QString m_menuName;
    DatasetColumns* m_columns;
    widgets::ListFrame m_frame;
    QStringList m_rowTools;
};
