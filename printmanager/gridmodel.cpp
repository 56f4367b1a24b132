/*
 * GridModel keeps a grid of texts with per-column widths, format codes, print and sort flags and
 * per-row heights, plus counts of fixed title rows and columns; setSize and the insert and delete
 * methods keep these lists the same length. On top of that it formats numbers for display, sorts
 * the body rows stably by number or by code-page bytes, and fits widths with a text measure the
 * caller supplies. A column chooser works through the widths, where zero or less hides a column.
 * The print settings and print flags are read from and written to an INI file named after a block.
 */
#include "gridmodel.h"

#include "common/inifile.h"
#include "common/number.h"
#include "common/paths.h"

#include <QFileInfo>
#include <algorithm>
#include <iconv.h>
#include <utility>

namespace qxprinter {
namespace {

// An empty cell sorts as this number, so in an ascending sort it comes before every number above
// it.
constexpr double kEmptyNumber = -999999999.0;

// The text in the double-byte code page, so that a byte comparison orders Chinese as the code page does.
QByteArray codePageBytes(const QString& text) {
    // One converter per thread, opened on first use; if it cannot be opened, the UTF-8 bytes are
    // compared instead.
    static thread_local iconv_t cd = iconv_open("GB18030", "UTF-8");
    const QByteArray in = text.toUtf8();
    if (cd == reinterpret_cast<iconv_t>(-1))
        return in;
    // Twice the UTF-8 size plus 4 is enough, because no character needs more GB18030 bytes than
    // twice its UTF-8 bytes.
    QByteArray out(in.size() * 2 + 4, '\0');
    char* inPtr = const_cast<char*>(in.constData());
    size_t inLeft = size_t(in.size());
    char* outPtr = out.data();
    size_t outLeft = size_t(out.size());
    // Resets any conversion state left by an earlier call on this thread.
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    // If the conversion fails, the UTF-8 bytes stand in for the whole text.
    if (iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) == size_t(-1))
        return in;
    // Drops the unused tail, so comparisons see only the converted bytes.
    out.truncate(out.size() - int(outLeft));
    return out;
}

std::optional<double> cellNumber(const QString& text) {
    return num::parseNumber(text.trimmed());
}

// Example: "数量(件)" gives "数量"; a text without "(" is kept whole.
QString cutAtParenthesis(const QString& text) {
    const int at = text.indexOf(QLatin1Char('('));
    return at < 0 ? text : text.left(at);
}

QString plainOrText(double value) {
    return num::plainNumber(value);
}

} // namespace

// Counts characters below 0x80 as one and all others as two, so "a中" gives 3.
int byteLength(const QString& text) {
    int n = 0;
    for (const char32_t c : text.toUcs4())
        n += c < 0x80 ? 1 : 2;
    return n;
}

GridModel::GridModel(int columns, int rows, int fixedColumns, int fixedRows) {
    setSize(columns, rows);
    setFixed(fixedColumns, fixedRows);
}

void GridModel::setSize(int columns, int rows) {
    // A grid never has fewer than one column or row.
    columns = std::max(columns, 1);
    rows = std::max(rows, 1);
    // resize keeps existing entries; new columns get the default width, format 0, and print and
    // sort on, and new rows get the default height.
    m_widths.resize(columns, m_defaultWidth);
    m_formats.resize(columns, 0);
    m_print.resize(columns, true);
    m_sortable.resize(columns, true);
    m_heights.resize(rows, m_defaultHeight);
    m_cells.resize(rows);
    for (QStringList& row : m_cells)
        row.resize(columns);
    // Fixed counts shrink with the grid, so at least one row and one column are never fixed.
    m_fixedCols = std::min(m_fixedCols, columns - 1);
    m_fixedRows = std::min(m_fixedRows, rows - 1);
}

void GridModel::setFixed(int columns, int rows) {
    // Example: setFixed(1, 5) on a grid of 4 rows fixes 3 rows.
    m_fixedCols = std::clamp(columns, 0, columnCount() - 1);
    m_fixedRows = std::clamp(rows, 0, rowCount() - 1);
}

void GridModel::setDefaultColumnWidth(int width) {
    m_defaultWidth = width;
    // Also overwrites every existing width, including the widths of hidden columns.
    m_widths.fill(width);
}

void GridModel::setDefaultRowHeight(int height) {
    m_defaultHeight = height;
    m_heights.fill(height);
}

QString GridModel::cell(int col, int row) const {
    // Reads out of range give an empty text and writes out of range are ignored, so callers may
    // step past the edges.
    if (row < 0 || row >= rowCount() || col < 0 || col >= columnCount())
        return {};
    return m_cells[row][col];
}

void GridModel::setCell(int col, int row, const QString& text) {
    if (row < 0 || row >= rowCount() || col < 0 || col >= columnCount())
        return;
    m_cells[row][col] = text;
}

void GridModel::clearCells() {
    for (QStringList& row : m_cells)
        for (QString& c : row)
            c.clear();
}

void GridModel::setCells(const QList<QStringList>& rows, int columns) {
    // No rows still gives one row, which the loop fills with empty texts.
    setSize(columns, int(rows.size()));
    // Read again because setSize may have raised a zero count to 1.
    columns = columnCount();
    for (qsizetype r = 0; r < m_cells.size(); ++r) {
        QStringList& row = m_cells[r];
        if (r >= rows.size()) {
            row = QStringList(columns);
        } else if (rows[r].size() == columns) {
            row = rows[r]; // shared until a cell of it changes
        } else {
            // Longer rows are cut to the column count and shorter ones padded with empty texts.
            row = rows[r].mid(0, columns);
            row.resize(columns);
        }
    }
}

void GridModel::setColumnWidth(int col, int width) {
    if (col >= 0 && col < columnCount())
        m_widths[col] = width;
}

void GridModel::setRowHeight(int row, int height) {
    if (row >= 0 && row < rowCount())
        m_heights[row] = height;
}

void GridModel::setFormatCode(int col, int code) {
    // Codes outside 0 to 11 are ignored.
    if (col >= 0 && col < columnCount() && code >= 0 && code <= 11)
        m_formats[col] = code;
}

void GridModel::setAlignmentHorz(int align) {
    m_formats.fill(std::clamp(align, 0, 2));
}

void GridModel::setPrintFlag(int col, bool on) {
    if (col >= 0 && col < columnCount())
        m_print[col] = on;
}

void GridModel::setSortFlag(int col, bool on) {
    if (col >= 0 && col < columnCount())
        m_sortable[col] = on;
}

QString GridModel::displayText(int col, int row) const {
    const QString text = cell(col, row);
    const int format = numberFormat(col);
    // Title rows, empty cells and text-format columns show as stored.
    if (format == FormatText || text.isEmpty() || row < m_fixedRows)
        return text;
    const auto value = cellNumber(text);
    // A cell that does not parse as a number shows as stored.
    if (!value)
        return text;
    switch (format) {
    case FormatInteger:
        return num::formatGrouped(*value, 0);
    case FormatDecimal:
        return num::formatGrouped(*value, 2);
    // Any other format code gets two decimals and the currency symbol.
    default:
        return num::formatGrouped(*value, 2, 15, num::currencySymbol());
    }
}

int GridModel::automaticKind(int col) const {
    // Only body rows decide, and empty cells are passed over, so a column of empty body cells
    // counts as Number.
    for (int r = m_fixedRows; r < rowCount(); ++r) {
        const QString text = cell(col, r);
        if (text.isEmpty())
            continue;
        const auto value = num::parseNumber(text);
        // A cell whose text differs from plainNumber's text of its own value makes the whole
        // column Text.
        if (!value || plainOrText(*value) != text)
            return SortOptions::Text;
    }
    return SortOptions::Number;
}

bool GridModel::sort(int col, SortOptions options) {
    const int first = m_fixedRows;
    const int count = rowCount() - first;
    // With fewer than two body rows there is nothing to sort, and the tag is left as it was.
    if (count < 2 || col < 0 || col >= columnCount())
        return false;
    const int kind = options.kind == SortOptions::Automatic ? automaticKind(col) : options.kind;
    // The tag records the sorted column counted from 1, negative for descending: column 2
    // descending gives -3.
    m_tag = options.descending ? -(col + 1) : col + 1;

    // Only these row indices are sorted; the rows are then rebuilt from them.
    QVector<int> order(count);
    for (int i = 0; i < count; ++i)
        order[i] = first + i;
    const bool descending = options.descending;
    if (kind == SortOptions::Number) {
        // A non-number equals everything; an empty cell counts as a very small number.
        QVector<double> numbers(rowCount());
        QVector<char> isNumber(rowCount());
        for (int r = first; r < rowCount(); ++r) {
            // Read through const: a row shared with the list it came from is not copied to be read.
            const QString text = std::as_const(m_cells)[r][col].trimmed();
            // An empty cell gets a value here, so it counts as a number and never forces the
            // slower path.
            const std::optional<double> v = text.isEmpty() ? kEmptyNumber : num::parseNumber(text);
            isNumber[r] = v.has_value();
            numbers[r] = v.value_or(0);
        }
        // Only body rows are tested.
        if (std::all_of(isNumber.cbegin() + first, isNumber.cend(), [](char n) { return n != 0; })) {
            // Numbers alone order strictly: any stable sort gives the one order the merge sort gives.
            const double* key = numbers.constData();
            std::stable_sort(order.begin(), order.end(),
                             [&](int a, int b) { return descending ? key[b] < key[a] : key[a] < key[b]; });
        } else {
            // With a non-number present the comparison is not a strict weak ordering, which
            // std::stable_sort requires, so stableMergeSort orders these rows.
            stableMergeSort(order, [&](int right, int left) {
                if (!isNumber[right] || !isNumber[left])
                    return false;
                return descending ? numbers[left] < numbers[right] : numbers[right] < numbers[left];
            });
        }
    } else {
        QVector<QByteArray> texts(rowCount());
        // With caseFlag 0 the texts are compared upper-cased, so "abc" and "ABC" tie and keep
        // their order.
        for (int r = first; r < rowCount(); ++r)
            texts[r] = codePageBytes(options.caseFlag == 0 ? std::as_const(m_cells)[r][col].toUpper()
                                                           : std::as_const(m_cells)[r][col]);
        stableMergeSort(order, [&](int right, int left) {
            const int c = texts[right].compare(texts[left]);
            return descending ? c > 0 : c < 0;
        });
    }

    QVector<QStringList> sorted;
    sorted.reserve(m_cells.size());
    // Title rows stay on top, unmoved.
    for (int r = 0; r < first; ++r)
        sorted << std::as_const(m_cells)[r];
    for (int i = 0; i < count; ++i)
        sorted << std::as_const(m_cells)[order[i]];
    // Only texts move: row heights stay with their row positions.
    m_cells.swap(sorted);
    return true;
}

bool GridModel::insertRow(int index) {
    // An index equal to rowCount appends a row.
    if (index < 0 || index > rowCount())
        return false;
    m_cells.insert(index, QStringList(columnCount()));
    m_heights.insert(index, m_defaultHeight);
    return true;
}

bool GridModel::deleteRow(int index) {
    if (index < m_fixedRows || index >= rowCount())
        return false;
    // Example: with 1 fixed row and 2 rows, deleting row 1 clears its cells and keeps the row.
    if (rowCount() - 1 <= m_fixedRows) { // the grid keeps one row below its title rows
        for (QString& c : m_cells[index])
            c.clear();
        return true;
    }
    m_cells.removeAt(index);
    m_heights.removeAt(index);
    return true;
}

bool GridModel::insertColumn(int index) {
    // No column is added once the grid has kMaxColumns.
    if (index < 0 || index > columnCount() || columnCount() >= kMaxColumns)
        return false;
    for (QStringList& row : m_cells)
        row.insert(index, QString());
    m_widths.insert(index, m_defaultWidth);
    m_formats.insert(index, 0);
    m_print.insert(index, true);
    m_sortable.insert(index, true);
    return true;
}

bool GridModel::deleteColumn(int index) {
    if (index < m_fixedCols || index >= columnCount())
        return false;
    // As in deleteRow, the last column beyond the fixed ones is cleared instead of removed.
    if (columnCount() - 1 <= m_fixedCols) {
        for (QStringList& row : m_cells)
            row[index].clear();
        return true;
    }
    for (QStringList& row : m_cells)
        row.removeAt(index);
    m_widths.removeAt(index);
    m_formats.removeAt(index);
    m_print.removeAt(index);
    m_sortable.removeAt(index);
    return true;
}

// The width becomes the widest shown text, formatting applied and title rows included, plus xWidth
// and extra; a column with only empty texts keeps its width.
void GridModel::fitColumn(int col, int extra, const TextWidth& textWidth, int xWidth) {
    if (col < 0 || col >= columnCount())
        return;
    int widest = 0;
    bool any = false;
    for (int r = 0; r < rowCount(); ++r) {
        const QString text = displayText(col, r);
        if (text.isEmpty())
            continue;
        any = true;
        widest = std::max(widest, textWidth(col, r, text));
    }
    if (any)
        m_widths[col] = widest + xWidth + extra;
}

void GridModel::fitAllColumns(bool includeFixed, int extra, const TextWidth& textWidth, int xWidth) {
    // Hidden columns, with width 0 or less, are not fitted and stay hidden.
    for (int c = includeFixed ? 0 : m_fixedCols; c < columnCount(); ++c)
        if (m_widths[c] > 0)
            fitColumn(c, extra, textWidth, xWidth);
}

QStringList GridModel::chooserCaptions() const {
    QStringList out;
    for (int c = 0; c < columnCount(); ++c) {
        QString caption;
        // A caption joins the column's title-row texts, each cut at its first "(".
        for (int r = 0; r < m_fixedRows; ++r)
            caption += cutAtParenthesis(cell(c, r));
        out << caption;
    }
    return out;
}

QList<bool> GridModel::chooserTicks() const {
    QList<bool> out;
    // A tick means the column has a positive width.
    for (int w : m_widths)
        out << (w > 0);
    return out;
}

void GridModel::applyChooser(const QList<bool>& ticks, const TextWidth& textWidth, int xWidth) {
    // Ticks past the column count are ignored; columns past the last tick keep their state.
    for (int c = 0; c < columnCount() && c < ticks.size(); ++c) {
        if (ticks[c]) {
            // A ticked column that was hidden first gets the default width, or 64 if that is not
            // positive, so fitColumn still leaves it visible when all its texts are empty.
            if (m_widths[c] <= 0)
                m_widths[c] = m_defaultWidth > 0 ? m_defaultWidth : 64;
            fitColumn(c, 0, textWidth, xWidth);
        } else {
            // -1 hides the column while chooserTicks shows it unticked.
            m_widths[c] = -1;
        }
    }
}

QString GridModel::settingsPath(const QString& blockName) {
    if (blockName.isEmpty())
        return {};
    const int dot = blockName.indexOf(QLatin1Char('.'));
    // Example: "stock.dat" gives the program folder plus "/stock.PRN"; a name starting with a dot
    // keeps its whole text.
    const QString stem = dot > 0 ? blockName.left(dot) : blockName;
    return paths::programFolder() + QLatin1Char('/') + stem + QStringLiteral(".PRN");
}

namespace {

// Key names shared by readSettings and writeSettings, in the order of lineOf and fontOf.
const char* const kLines[] = {"Title", "SubTitle", "Head", "Foot"};
const char* const kFonts[] = {"Title", "SubTitle", "Head", "Top", "Body"};

PrintLine* lineOf(GridPrintSettings& s, int i) {
    PrintLine* lines[] = {&s.title, &s.subTitle, &s.head, &s.foot};
    // i must lie from 0 to 3 here and from 0 to 4 in fontOf, as the arrays have no more entries.
    return lines[i];
}

FontSpec* fontOf(GridPrintSettings& s, int i) {
    FontSpec* fonts[] = {&s.titleFont, &s.subTitleFont, &s.headFont, &s.topFont, &s.bodyFont};
    return fonts[i];
}

int alignCode(int value) {
    // Any value but left or right becomes centre.
    return value == PrintLeft || value == PrintRight ? value : PrintCentre;
}

} // namespace

bool GridModel::readSettings(const QString& path) {
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return false;
    const inifile::Document ini = inifile::Document::load(path);
    // Built apart and assigned whole, so defaults stand in for every key the file lacks.
    GridPrintSettings s;
    s.marginLeft = ini.intValue("Margin", "Left", 1500);
    s.marginTop = ini.intValue("Margin", "Top", 1500);
    s.marginRight = ini.intValue("Margin", "Right", 1500);
    s.marginBottom = ini.intValue("Margin", "Bottom", 1500);
    s.orientation = ini.value("Margin", "PrintOrien", QStringLiteral("poPortrait"));
    for (int i = 0; i < 4; ++i) {
        PrintLine* line = lineOf(s, i);
        line->text = ini.value("String", kLines[i]);
        line->print = ini.flag("Boolean", kLines[i], false);
        line->align = alignCode(ini.intValue("Align", kLines[i], PrintRight));
    }
    s.pageNo = ini.flag("Boolean", "PageNo", false);
    s.pageNoAlign = alignCode(ini.intValue("Align", "PageNo", PrintRight));
    // Default sizes in kFonts order; the first three fonts default to 黑体 and the rest to 宋体, and
    // Title and SubTitle default to style 1.
    const double sizes[] = {13, 11, 9, 9, 9};
    for (int i = 0; i < 5; ++i) {
        FontSpec* f = fontOf(s, i);
        f->name = ini.value("FontName", kFonts[i], i < 3 ? QStringLiteral("黑体") : QStringLiteral("宋体"));
        const auto size = num::parseNumber(ini.value("FontSize", kFonts[i]).trimmed());
        // A missing or unparseable size takes the default.
        f->size = size ? *size : sizes[i];
        f->style = ini.intValue("FontStyle", kFonts[i], i < 2 ? 1 : 0);
        f->color = ini.intValue("FontColor", kFonts[i], 0);
    }
    s.bodyRow = ini.flag("AllRow", "BodyRow", false);
    printSettings = s;
    for (int c = 0; c < columnCount(); ++c)
        m_print[c] = ini.flag("Cols", QStringLiteral("Col%1").arg(c), true);
    return true;
}

bool GridModel::writeSettings(const QString& path) const {
    if (path.isEmpty())
        return false;
    // A copy, since lineOf and fontOf take settings that are not const.
    GridPrintSettings s = printSettings;
    inifile::Document ini;
    ini.setValue("Margin", "Left", QString::number(s.marginLeft));
    ini.setValue("Margin", "Top", QString::number(s.marginTop));
    ini.setValue("Margin", "Right", QString::number(s.marginRight));
    ini.setValue("Margin", "Bottom", QString::number(s.marginBottom));
    ini.setValue("Margin", "PrintOrien", s.orientation);
    for (int i = 0; i < 4; ++i)
        ini.setValue("String", kLines[i], lineOf(s, i)->text);
    for (int i = 0; i < 4; ++i)
        ini.setFlag("Boolean", kLines[i], lineOf(s, i)->print);
    ini.setFlag("Boolean", "PageNo", s.pageNo);
    for (int i = 0; i < 5; ++i) {
        const FontSpec* f = fontOf(s, i);
        ini.setValue("FontName", kFonts[i], f->name);
        ini.setValue("FontSize", kFonts[i], num::plainNumber(f->size));
        ini.setValue("FontStyle", kFonts[i], QString::number(f->style));
        ini.setValue("FontColor", kFonts[i], QString::number(f->color));
    }
    for (int i = 0; i < 4; ++i)
        ini.setValue("Align", kLines[i], QString::number(lineOf(s, i)->align));
    ini.setValue("Align", "PageNo", QString::number(s.pageNoAlign));
    for (int c = 0; c < columnCount(); ++c)
        ini.setFlag("Cols", QStringLiteral("Col%1").arg(c), m_print[c]);
    ini.setFlag("AllRow", "BodyRow", s.bodyRow);
    // The result is what the INI save returns.
    return ini.save(path);
}

} // namespace qxprinter
