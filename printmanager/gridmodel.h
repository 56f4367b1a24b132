#pragma once
#include <QList>
#include <QString>
#include <QStringList>
#include <QVector>
#include <algorithm>
#include <functional>

// The printable string grid's contents and rules without widgets: cells, sizes, per-column formats and flags,
// sorting, inserting and deleting, fitting, the column chooser and the grid's .PRN print settings.
namespace qxprinter {

// Alignment parts of a format code, and the print settings' alignment codes (0 left, 1 right, 2 centre).
enum ColumnAlign { AlignLeft = 0, AlignCentre = 1, AlignRight = 2 };
enum PrintAlign { PrintLeft = 0, PrintRight = 1, PrintCentre = 2 };
// Number parts of a format code: text, "%15.0n", "%15.2n", "%15.2m".
enum NumberFormat { FormatText = 0, FormatInteger = 1, FormatDecimal = 2, FormatMoney = 3 };

constexpr int kMaxColumns = 50;

struct FontSpec {
    QString name;
    double size = 9;
    int style = 0; // 1 bold, 2 italic, 4 underline, 8 strikeout, added
    int color = 0; // red in the low byte
    bool operator==(const FontSpec&) const = default;
};

struct PrintLine {
    bool print = false;
    QString text;
    int align = PrintCentre;
    bool operator==(const PrintLine&) const = default;
};

// What a grid prints with, as its settings file keeps it.
struct GridPrintSettings {
    int marginLeft = 1500, marginTop = 1500, marginRight = 1500, marginBottom = 1500; // hundredths of a mm
    QString orientation = QStringLiteral("poPortrait");
    PrintLine title{true, {}, PrintCentre};
    PrintLine subTitle;
    PrintLine head;
    PrintLine foot;
    bool pageNo = true;
    int pageNoAlign = PrintCentre;
    FontSpec titleFont{QStringLiteral("黑体"), 13, 1, 0};
    FontSpec subTitleFont{QStringLiteral("黑体"), 11, 1, 0};
    FontSpec headFont{QStringLiteral("宋体"), 9, 0, 0};
    FontSpec topFont{QStringLiteral("宋体"), 9, 0, 0};
    FontSpec bodyFont{QStringLiteral("宋体"), 9, 0, 0};
    bool bodyRow = false; // fill the last page to full height
    bool operator==(const GridPrintSettings&) const = default;
};

struct SortOptions {
    enum Kind { Automatic = 0, Text = 1, Number = 2 };
    int kind = Automatic;
    bool descending = false;
    int caseFlag = 0; // 0 compares texts in upper case
};

// Width of a cell's displayed text in pixels (column, row, text); the widget measures with the cell's font.
using TextWidth = std::function<int(int col, int row, const QString& text)>;

class GridModel {
public:
    GridModel(int columns = 5, int rows = 5, int fixedColumns = 1, int fixedRows = 1);

    int columnCount() const { return int(m_widths.size()); }
    int rowCount() const { return int(m_heights.size()); }
    int fixedColumns() const { return m_fixedCols; }
    int fixedRows() const { return m_fixedRows; }
    // New rows and columns take the default size; cells outside the new size are dropped.
    void setSize(int columns, int rows);
    void setFixed(int columns, int rows);

    int defaultColumnWidth() const { return m_defaultWidth; }
    int defaultRowHeight() const { return m_defaultHeight; }
    // Sets the default and every row or column to it, as the grid's default size property does.
    void setDefaultColumnWidth(int width);
    void setDefaultRowHeight(int height);

    QString cell(int col, int row) const;
    void setCell(int col, int row, const QString& text);
    void clearCells();
    // The grid sized to `columns` × the rows (one row at least), each cell from its row's field (empty where the
    // row is shorter).
    void setCells(const QList<QStringList>& rows, int columns);
    // Widths and heights may be 0 or less: the column or row is hidden.
    int columnWidth(int col) const { return m_widths.value(col); }
    void setColumnWidth(int col, int width);
    int rowHeight(int row) const { return m_heights.value(row); }
    void setRowHeight(int row, int height);

    // Format code 0..11 = 3 × number format + alignment.
    int formatCode(int col) const { return m_formats.value(col); }
    void setFormatCode(int col, int code);
    int alignment(int col) const { return formatCode(col) % 3; }
    int numberFormat(int col) const { return formatCode(col) / 3; }
    // Every column gets the text format with that alignment.
    void setAlignmentHorz(int align);
    bool printFlag(int col) const { return m_print.value(col); }
    void setPrintFlag(int col, bool on);
    // A column of width 0 or less is hidden (the column chooser gives −1): no print road prints it.
    bool hiddenColumn(int col) const { return columnWidth(col) <= 0; }
    // Printed: its print flag is set and it is not hidden.
    bool printedColumn(int col) const { return printFlag(col) && !hiddenColumn(col); }
    bool sortFlag(int col) const { return m_sortable.value(col); }
    void setSortFlag(int col, bool on);

    // The text as drawn: number formats apply to non-empty cells below the title rows that hold a number.
    QString displayText(int col, int row) const;

    // Sorts the rows below the title rows; false (nothing done) with fewer than two of them. `tag` records the
    // sorted column as column + 1, negated for descending.
    bool sort(int col, SortOptions options);
    int tag() const { return m_tag; }
    // The kind an automatic sort takes for a column.
    int automaticKind(int col) const;

    // Inserting returns false when refused (a column past kMaxColumns); deleting a title row or column, or an
    // index out of range, returns false and changes nothing.
    bool insertRow(int index);
    bool deleteRow(int index);
    bool insertColumn(int index);
    bool deleteColumn(int index);

    // Fits a column to its widest displayed text + the width of "X" + extra; all-empty columns keep their width.
    void fitColumn(int col, int extra, const TextWidth& textWidth, int xWidth);
    // Fits every column of width above 0; the fixed columns only when asked.
    void fitAllColumns(bool includeFixed, int extra, const TextWidth& textWidth, int xWidth);

    // The column chooser: each column's caption (title rows joined, cut before "("), ticked when shown.
    QStringList chooserCaptions() const;
    QList<bool> chooserTicks() const;
    // Fits the ticked columns and hides the others with width -1.
    void applyChooser(const QList<bool>& ticks, const TextWidth& textWidth, int xWidth);

    GridPrintSettings printSettings;

    // The settings file of a block name: program folder + the name up to its first "." (unless the name starts
    // with it) + ".PRN"; empty for an empty name.
    static QString settingsPath(const QString& blockName);
    // Reads the print settings and the columns' print flags; missing keys take the file defaults. False when the
    // file does not exist (nothing changes).
    bool readSettings(const QString& path);
    bool writeSettings(const QString& path) const;

private:
    QVector<QStringList> m_cells; // rows of columns
    QVector<int> m_widths, m_heights, m_formats;
    QVector<bool> m_print, m_sortable;
    int m_fixedCols = 1, m_fixedRows = 1;
    int m_defaultWidth = 64, m_defaultHeight = 24;
    int m_tag = 0;
};

// Bytes a text takes in the double-byte code page: 1 per code point below 0x80, 2 for the others.
int byteLength(const QString& text);

// A merge sort that keeps equal elements in order and needs no strict weak ordering: `goesBefore(right, left)` is
// asked only whether the right element goes before the left one. A template, so that the comparison is inlined.
template <typename GoesBefore> void stableMergeSort(QVector<int>& items, GoesBefore goesBefore) {
    QVector<int> buffer(items.size());
    for (qsizetype width = 1; width < items.size(); width *= 2) {
        int* const from = items.data();
        int* const to = buffer.data();
        const qsizetype n = items.size();
        for (qsizetype lo = 0; lo < n; lo += 2 * width) {
            const qsizetype mid = std::min(lo + width, n);
            const qsizetype hi = std::min(lo + 2 * width, n);
            qsizetype i = lo, j = mid, k = lo;
            while (i < mid && j < hi)
                to[k++] = goesBefore(from[j], from[i]) ? from[j++] : from[i++];
            while (i < mid)
                to[k++] = from[i++];
            while (j < hi)
                to[k++] = from[j++];
        }
        items.swap(buffer);
    }
}

} // namespace qxprinter
