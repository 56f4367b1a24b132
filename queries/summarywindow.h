#pragma once
#include "querycriteria.h"
#include "textgrid.h"
#include "textgridmodel.h"

#include "widgets/formwindow.h"

#include <QColor>
#include <QHash>
#include <QPointer>
#include <QStyledItemDelegate>

class QBoxLayout;
class QCheckBox;
class QComboBox;
class QRadioButton;
class QTableView;
class QToolBar;
class QToolButton;

// What the summary windows share: the window with its result as a text grid, tool buttons, date pickers, audit
// radios, the grid filled from a text grid with column colours, the wait cursor on a button, the print column count
// and the detail openers.
namespace summarywin {

// A summary window: its result as a text grid shown in the window's grid, the show handler run at each show,
// 取消&C (the result emptied) and 退出&X.
class SummaryWindow : public widgets::FormWindow {
    Q_OBJECT
public:
    explicit SummaryWindow(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::Window);
    const queries::TextGrid& result() const { return m_result; }

public slots:
    void ToolButton3Click();  // 取消&C
    void ToolButton11Click(); // 退出&X

protected:
    void showEvent(QShowEvent* event) override;
    // The result into the window's grid.
    virtual void showResult() = 0;

    queries::TextGrid m_result;
};

QToolButton* addTool(QToolBar* bar, const char* name, const char* caption);
// A tick box with its value control.
QCheckBox* tick(const char* name, const char* caption, QWidget* parent);
QComboBox* combo(const char* name, QWidget* parent, bool editable = true);
// The warehouse box: every warehouse of the open set in the set's order, nothing typed. Throws sql::Error.
void fillWarehouses(QComboBox* box);

// 全部 / 已审核 / 未审核 under "单据审核状态：", 已审核 at first.
class AuditRadios {
public:
    void build(QWidget* parent, QBoxLayout* into);
    queries::AuditFilter filter() const;
    QRadioButton *all = nullptr, *audited = nullptr, *unaudited = nullptr;
};

// Paints whole columns in their colours, text at the cell's left edge.
class ColumnColours : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QHash<int, QColor> colours;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

// The result grid "StringGrid1": a read-only view over a queries::TextGridModel of `columns` columns.
QTableView* grid(QWidget* parent, int columns, const char* hint);
// The grid's model, to set column alignments on.
queries::TextGridModel* model(QTableView* table);
void show(QTableView* table, const queries::TextGrid& grid);
void setWidths(QTableView* table, const QList<int>& widths);

// The hourglass over the button that started a long step, back on every way out.
class WaitCursor {
public:
    explicit WaitCursor(QWidget* button);
    ~WaitCursor();
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

private:
    QPointer<QWidget> m_button;
};

// The database's message, in the box every window uses.
void report(const std::exception& e);

// The print column count as typed: a whole number from 3 to `high`, else the two messages (the count reset to
// `high` when it is a number out of range). Returns the count or nothing.
std::optional<int> checkPrintColumns(QWidget* window, QComboBox* box, int high);
// Keeps only backspace, "-", "." and digits as typed keys.
void numberKeysOnly(QComboBox* box);

// The goods list as a picker, behind the goods right (N27): refusal says so, nothing else happens.
void pickGoods(QWidget* window, const QString& caption);
// Writes the values into a header query window's criteria, ticks their boxes, chooses the audit radio, ticks and
// sets the period and runs its 详表&S. `criteria`: box -> (value control, value); empty values are skipped.
struct Criterion {
    QString box, control, value;
};
void openHeaderDetail(const QString& window, const QStringList& emptied, const QList<Criterion>& criteria,
                      queries::AuditFilter audit, const QDate& from, const QDate& to);
// Ticks and fills a window's box and value control when the value is not empty.
void copyCriterion(QWidget* target, const Criterion& c);

} // namespace summarywin
