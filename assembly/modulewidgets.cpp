/*
 * Helpers shared by the module's windows. The line grid has 11 columns and counts lines from 1;
 * cell and setCell map line r to table row r−1, and readLines, writeLine and clearLines are built
 * on them. EchoDelegate pushes each keystroke into the model and posts an echo. The category tree
 * stores each node's level in a data role that nodeLevel reads back. The rest builds list grids
 * and buttons, shows messages, colours a number box, runs a step on Enter and limits a box to
 * number characters.
 */
#include "modulewidgets.h"

#include "modulewindow.h"

#include "common/categorytree.h"
#include "common/number.h"
#include "platform/columnfit.h"
#include "platform/dialogs.h"
#include "widgets/formkit.h"
#include "widgets/gridecho.h"
#include "widgets/quickentry.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QTimer>
#include <QTreeWidget>

namespace zelmar {
namespace {

// Private role for the node level, one past Qt::UserRole. nodeLevel reads it back and gives 0 for
// an item that lacks it.
const int levelRole = Qt::UserRole + 1;

// Recursion copies the whole subtree depth first, and each item takes its node's own level.
void addChildren(QTreeWidgetItem* parent, const TreeNode& node) {
    for (const TreeNode& child : node.children) {
        auto* item = new QTreeWidgetItem(parent, {child.text});
        item->setData(0, levelRole, child.level);
        addChildren(item, child);
    }
}

// Hands every key's text to the cell at once and echoes the cell afterwards, as the entry windows do.
class EchoDelegate : public QStyledItemDelegate {
public:
    // The delegate is owned by the grid and owns its GridEcho, so both go when the grid goes.
    EchoDelegate(QTableWidget* grid, QLineEdit* echo)
        : QStyledItemDelegate(grid), m_grid(grid), m_echo(new widgets::GridEcho(grid, echo, this)) {}
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override {
        QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
        if (auto* line = qobject_cast<QLineEdit*>(editor)) {
            connect(line, &QLineEdit::textEdited, this, [this, line, index](const QString& text) {
                // Columns 5 to 7 (数量, 单价, 金额) drop every character but '-', '.' and digits as it
                // is typed, so '12a.5' becomes '12.5'.
                if (index.column() >= 5 && index.column() <= 7) {
                    static const QRegularExpression allowed(QStringLiteral("^[-.0-9]*$"));
                    if (!allowed.match(text).hasMatch()) {
                        QString kept = text;
                        kept.remove(QRegularExpression(QStringLiteral("[^-.0-9]")));
                        line->setText(kept);
                    }
                }
                // The text reaches the model at each key, not only when editing ends, so cell()
                // already sees it when the echo runs.
                m_grid->model()->setData(index, line->text());
                m_echo->post();
            });
        }
        return editor;
    }

private:
    QTableWidget* m_grid;
    widgets::GridEcho* m_echo;
};

} // namespace

QString rootCaption() {
    return QStringLiteral("商品类别");
}

void fillCategoryTree(QTreeWidget* tree, const QSqlDatabase& server) {
    tree->clear();
    auto* root = new QTreeWidgetItem(tree, {rootCaption()});
    root->setData(0, levelRole, 0);
    addChildren(root, categorytree::build(server));
    root->setExpanded(true);
}

int nodeLevel(const QTreeWidgetItem* item) {
    return item ? item->data(0, levelRole).toInt() : -1;
}

QTableWidget* makeLineGrid(QWidget* parent, int rows) {
    auto* grid = new QTableWidget(rows - 1, 11, parent);
    grid->setObjectName(QStringLiteral("StringGrid1"));
    const QStringList titles{QStringLiteral(" 货品简名"),
                             QStringLiteral(" 货品编码"),
                             QStringLiteral(" 型    号"),
                             QStringLiteral(" 规    格"),
                             QStringLiteral("单位"),
                             QStringLiteral("  数量"),
                             QStringLiteral("  单价"),
                             QStringLiteral("     金额"),
                             QString(),
                             QStringLiteral("      备    注"),
                             QString()};
    grid->setHorizontalHeaderLabels(titles);
    const int widths[] = {120, 60, 60, 60, 30, 40, 40, 60, 0, 250, 0};
    for (int c = 0; c < 11; ++c)
        grid->setColumnWidth(c, widths[c]);
    grid->setColumnHidden(8, true);
    grid->setColumnHidden(10, true);
    grid->verticalHeader()->setDefaultSectionSize(22);
    grid->horizontalHeader()->setStretchLastSection(false);
    // The widths above are the least: a longer title or value widens its column.
    platform::keepColumnsFitted(grid);
    widgets::editOnClick(grid);
    return grid;
}

void setGridRows(QTableWidget* grid, int rows) {
    // Same rows−1 rule, kept at 1 or more: rows 1 or 0 still leaves one line.
    grid->setRowCount(std::max(1, rows - 1));
}

QString cell(const QTableWidget* grid, int row, int column) {
    // Line row r is table row r−1. A cell with no item, or a row outside the table such as 0,
    // reads as an empty string.
    const QTableWidgetItem* item = grid->item(row - 1, column);
    return item ? item->text() : QString();
}

void setCell(QTableWidget* grid, int row, int column, const QString& text) {
    // Rows outside 1..rowCount are ignored. An absent item is created on the first write.
    if (row < 1 || row > grid->rowCount())
        return;
    QTableWidgetItem* item = grid->item(row - 1, column);
    if (!item)
        grid->setItem(row - 1, column, new QTableWidgetItem(text));
    else
        item->setText(text);
}

void clearLines(QTableWidget* grid) {
    for (int r = 1; r <= grid->rowCount(); ++r)
        for (int c = 0; c < grid->columnCount(); ++c)
            if (grid->item(r - 1, c))
                grid->item(r - 1, c)->setText(QString());
}

// Gives one PartLine per table row, blank rows included. The last two fields read column 9 and
// then column 8, which matches writeLine putting bz in 9 and cshw in hidden column 8.
QList<PartLine> readLines(const QTableWidget* grid) {
    QList<PartLine> out;
    for (int r = 1; r <= grid->rowCount(); ++r)
        out << PartLine{cell(grid, r, 0), cell(grid, r, 1), cell(grid, r, 2), cell(grid, r, 3), cell(grid, r, 4),
                        cell(grid, r, 5), cell(grid, r, 6), cell(grid, r, 7), cell(grid, r, 9), cell(grid, r, 8)};
    return out;
}

void writeLine(QTableWidget* grid, int row, const PartLine& l) {
    setCell(grid, row, 0, l.jm);
    setCell(grid, row, 1, l.bm);
    setCell(grid, row, 2, l.xh);
    setCell(grid, row, 3, l.gg);
    setCell(grid, row, 4, l.dw);
    setCell(grid, row, 5, l.sl);
    setCell(grid, row, 6, l.price);
    setCell(grid, row, 7, l.je);
    setCell(grid, row, 8, l.cshw);
    setCell(grid, row, 9, l.bz);
}

void writeLines(QTableWidget* grid, const QList<PartLine>& lines) {
    for (int i = 0; i < lines.size() && i < grid->rowCount(); ++i)
        writeLine(grid, i + 1, lines.at(i));
}

void echoCurrentCell(QTableWidget* grid, QLineEdit* echo) {
    // currentRow is 0-based, so +1 turns it into a line row. With no current cell the row becomes
    // 0 and the echo is emptied.
    echo->setText(cell(grid, grid->currentRow() + 1, grid->currentColumn()));
}

void installGridEcho(QTableWidget* grid, QLineEdit* echo) {
    grid->setItemDelegate(new EchoDelegate(grid, echo));
}

// Starts with no rows; callers add rows before setRowTexts, which adds none.
QTableWidget* listGrid(QWidget* parent, const QStringList& titles, const QList<int>& widths) {
    auto* g = new QTableWidget(0, int(titles.size()), parent);
    g->setObjectName(QStringLiteral("DBGrid1"));
    g->setHorizontalHeaderLabels(titles);
    for (int i = 0; i < widths.size(); ++i)
        g->setColumnWidth(i, widths.at(i));
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->verticalHeader()->setDefaultSectionSize(22);
    platform::keepColumnsFitted(g);
    return g;
}

// Here row is a 0-based table row, unlike in the line grid helpers. Each call puts new items in
// place of the old ones.
void setRowTexts(QTableWidget* grid, int row, const QStringList& values) {
    for (int c = 0; c < values.size(); ++c)
        grid->setItem(row, c, new QTableWidgetItem(values.at(c)));
}

QStringList goodsCells(const GoodsRow& r) {
    return {r.jm, r.bm, r.xh, r.gg, r.dw, r.dj, r.rbdj};
}

QPushButton* makeButton(const QString& text, const QString& name, QWidget* parent) {
    return widgets::button(text, name, parent);
}

void plainBox(QWidget* parent, const QString& text) {
    dialogs::show(parent, applicationTitle(), text, dialogs::Icon::None, dialogs::Buttons::Ok);
}

// The answer to a Question is not returned. YesOnly shows a warning titled 确认 with only OK.
void showMessage(QWidget* parent, const Message& m) {
    if (m.beep)
        dialogs::beep();
    switch (m.kind) {
    case Message::Notice:
        dialogs::information(parent, m.text);
        break;
    case Message::Plain:
        plainBox(parent, m.text);
        break;
    case Message::YesOnly:
        dialogs::show(parent, QStringLiteral("确认"), m.text, dialogs::Icon::Warning, dialogs::Buttons::Ok);
        break;
    case Message::Question:
        dialogs::ask(parent, m.text);
        break;
    }
}

void colourLossGain(QLineEdit* box) {
    const auto v = num::parseNumber(box->text());
    // Unreadable text or zero returns early, so whatever colour the box had is kept.
    if (!v || *v == 0)
        return;
    QPalette p = box->palette();
    p.setColor(QPalette::Text, *v < 0 ? Qt::red : QColor(0, 128, 0));
    box->setPalette(p);
}

namespace {

// Enter in a watched control runs the step; the key goes no further.
class EnterStep : public QObject {
public:
    // Parented to the watched object, so the filter lives as long as that object.
    EnterStep(QObject* parent, std::function<void()> step) : QObject(parent), m_step(std::move(step)) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                m_step();
                // True consumes the key, so the watched control never sees Enter.
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_step;
};

} // namespace

QObject* onEnter(QObject* watched, std::function<void()> step) {
    auto* filter = new EnterStep(watched, std::move(step));
    watched->installEventFilter(filter);
    return filter;
}

void numericKeysOnly(QLineEdit* box) {
    // The pattern checks characters only, not number form, so '1-2' and '..' are accepted. The
    // validator is owned by the box.
    box->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[-.0-9]*")), box));
}

} // namespace zelmar
