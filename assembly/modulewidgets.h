#pragma once
#include "models.h"

#include "widgets/formkit.h"

#include <functional>

#include <QList>
#include <QObject>
#include <QSqlDatabase>
#include <QString>

class QLineEdit;
class QPushButton;
class QTableWidget;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;
class QLabel;

namespace zelmar {

// The category tree of the server set under the root "商品类别"; each node carries its level (0 for the root).
void fillCategoryTree(QTreeWidget* tree, const QSqlDatabase& server);
int nodeLevel(const QTreeWidgetItem* item);
QString rootCaption(); // "商品类别"

// The line grid of the editor and the document windows: 11 columns, titles in row 0, lines from row 1.
QTableWidget* makeLineGrid(QWidget* parent, int rows);
void setGridRows(QTableWidget* grid, int rows);
QString cell(const QTableWidget* grid, int row, int column);
void setCell(QTableWidget* grid, int row, int column, const QString& text);
void clearLines(QTableWidget* grid);
QList<PartLine> readLines(const QTableWidget* grid);
void writeLine(QTableWidget* grid, int row, const PartLine& line);
// Lines from row 1; lines beyond the last row are left out.
void writeLines(QTableWidget* grid, const QList<PartLine>& lines);
// After each key the editor's text goes into the cell, then a queued call runs `echo` (the grid echo).
void installGridEcho(QTableWidget* grid, QLineEdit* echo);
// Copies the grid's current cell into the echo box.
void echoCurrentCell(QTableWidget* grid, QLineEdit* echo);

// The hourglass over the control that started a step, not over the whole screen.
using widgets::BusyCursor;

// A read-only list grid with whole-row selection ("DBGrid1").
QTableWidget* listGrid(QWidget* parent, const QStringList& titles, const QList<int>& widths);
// Texts into a row of a list grid, one a column from the first.
void setRowTexts(QTableWidget* grid, int row, const QStringList& values);
// A goods item as the goods lists show it: 简称, 编码, 型号, 规格, 单位, 单价, 内部单价.
QStringList goodsCells(const GoodsRow& goods);

QPushButton* makeButton(const QString& text, const QString& name, QWidget* parent);
// Shows a rule's message as its kind says (beep first where it says so).
void showMessage(QWidget* parent, const Message& m);
// The application title over the text, no icon, 确定.
void plainBox(QWidget* parent, const QString& text);
// Red below 0, green above 0, unchanged at 0.
void colourLossGain(QLineEdit* box);
// A box that takes only backspace, "-", "." and digits.
void numericKeysOnly(QLineEdit* box);
// Enter in `watched` runs `step` and goes no further; the filter returned can watch further objects.
QObject* onEnter(QObject* watched, std::function<void()> step);

} // namespace zelmar
