#pragma once
#include "gridmodel.h"

#include <QAbstractTableModel>
#include <QDialog>
#include <QStyledItemDelegate>
#include <QTableView>

class QListWidget;

namespace qxprinter {

enum class CellBevelStyle { None, Raised, Lowered, Grid3d };
enum class VertAlignment { Top, Bottom, Middle };

// The Qt face of a GridModel: every cell one item; the title rows and columns are ordinary items drawn as titles.
class GridTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit GridTableModel(QObject* parent = nullptr) : QAbstractTableModel(parent) {}
    GridModel& grid() { return m_grid; }
    const GridModel& grid() const { return m_grid; }
    void setEditable(bool on) { m_editable = on; }
    bool editable() const { return m_editable; }
    void reload(); // after the grid changed behind the model's back
    // After the cells moved without a change of shape (a sort): the view keeps its sizes and repaints.
    void cellsChanged();

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // The header strips are handles only: no labels.
    QVariant headerData(int, Qt::Orientation, int) const override { return {}; }

private:
    GridModel m_grid;
    bool m_editable = false;
};

class PrintableGrid;

// Draws a cell as the grid does: brush, text inside 2/1-pixel margins, bevel lines, the sort triangle.
class GridCellDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit GridCellDelegate(PrintableGrid* grid);
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    PrintableGrid* m_grid;
};

// The printable string grid: per-column formats, title cells with bevels, sorting, the column chooser, fitting,
// inserting and deleting rows and columns, and its own print set-up, preview and print.
class PrintableGrid : public QTableView {
    Q_OBJECT
public:
    explicit PrintableGrid(QWidget* parent = nullptr);

    // The contents; call refresh() after changing them directly.
    GridModel& grid() { return m_model->grid(); }
    const GridModel& grid() const { return m_model->grid(); }
    void refresh();

    QString blockName() const { return m_blockName; }
    void setBlockName(const QString& name) { m_blockName = name; }
    QString settingsPath() const { return GridModel::settingsPath(m_blockName); }
    CellBevelStyle bevelStyle() const { return m_bevel; }
    VertAlignment alignmentVert() const { return m_vert; }
    void setClickSorting(bool on) { m_clickSorting = on; }
    void setClickDown(bool on) { m_clickDown = on; }
    void setExtendedKeys(bool on) { m_extendedKeys = on; }
    bool multiLines() const { return m_multiLines; }
    void setMultiLines(bool on);
    void setEditable(bool on);
    // Screen pixels per unit of the column widths (1: widths are pixels). A grid whose widths are print measures
    // shows them at this scale, and fits them to texts measured in the same units.
    void setUnitPixels(double pixels);
    double unitPixels() const { return m_unit; }

    // Sorts unless a cell is being edited or fewer than two data rows exist; beginSort may change the options.
    void sortColumn(int col, SortOptions options);
    void fitColumn(int col, int extra);
    void fitAllColumns(bool includeFixed, int extra);
    // The column chooser "选择显示列".
    void chooseColumns();

    void insertRowAt(int index);
    void deleteRowAt(int index);
    void insertColumnAt(int index);
    void deleteColumnAt(int index);

    // Print set-up, preview and print; with `useFile` the .PRN settings are read first.
    void printSetup(bool useFile);
    void preview(bool useFile);
    void print(bool useFile);

    // Width of a cell's displayed text with the cell's font.
    int textWidth(int col, int row, const QString& text) const;
    QFont cellFont(int col, int row) const;
    bool pressedTitle(int col, int row) const { return m_pressedCol == col && m_pressedRow == row; }
    int sortedColumn() const;

signals:
    void rowInserted(int index);
    void rowDeleted(int index);
    void columnInserted(int index);
    void columnDeleted(int index);
    void columnWidthsChanged();
    void rowHeightsChanged();
    void sizeChanged(int oldColumns, int oldRows);
    void beginSort(int col, qxprinter::SortOptions& options);
    void endSort(int col);
    void clickSort(int col, int row, qxprinter::SortOptions& options);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void applySizes();
    int units(double pixels) const; // screen pixels as whole units, rounded up
    int xWidth() const;
    void changed(int oldColumns, int oldRows);
    bool editing() const { return state() == QAbstractItemView::EditingState; }

    GridTableModel* m_model;
    QString m_blockName;
    CellBevelStyle m_bevel = CellBevelStyle::None;
    VertAlignment m_vert = VertAlignment::Middle;
    bool m_clickSorting = false, m_clickDown = false, m_extendedKeys = false, m_multiLines = false;
    bool m_applying = false;
    double m_unit = 1;
    int m_pressedCol = -1, m_pressedRow = -1;
};

// "选择显示列": one ticked line per shown column; 确认 applies the ticks.
class TColumnChooser : public QDialog {
    Q_OBJECT
public:
    TColumnChooser(const QStringList& captions, const QList<bool>& ticks, QWidget* parent = nullptr);
    QList<bool> ticks() const;
    QListWidget* list() const { return m_list; }

private:
    QListWidget* m_list;
};

} // namespace qxprinter
