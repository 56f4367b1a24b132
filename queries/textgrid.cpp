/*
 * Text cells of a summary: a caption row plus grid rows, each row padded or cut to the caption
 * count when appended, so every row has columnCount cells. cell and setCell quietly ignore any
 * position outside the grid.
 */
#include "textgrid.h"

namespace queries {

// With three captions, {"a"} becomes {"a","",""} and {"a","b","c","d"} becomes {"a","b","c"}.
QStringList TextGrid::padded(QStringList cells) const {
    while (cells.size() < m_captions.size())
        cells << QString();
    while (cells.size() > m_captions.size())
        cells.removeLast();
    return cells;
}

QString TextGrid::cell(int row, int column) const {
    if (row < 0 || row >= m_rows.size() || column < 0 || column >= m_rows.at(row).size())
        return {};
    return m_rows.at(row).at(column);
}

void TextGrid::setCell(int row, int column, const QString& text) {
    if (row < 0 || row >= m_rows.size() || column < 0 || column >= m_rows.at(row).size())
        return;
    m_rows[row][column] = text;
}

int TextGrid::appendRow(const QStringList& cells) {
    m_rows << padded(cells);
    return int(m_rows.size()) - 1;
}

// "0" and "0.000000" are true; "0." (length 2), "00" and "0.0000000" (nine characters) are false.
bool TextGrid::isZeroText(const QString& text) {
    // "0", or "0." and one to six zeros; checked by hand, as summaries ask it of every cell.
    const qsizetype n = text.size();
    if (n == 0 || n == 2 || n > 8 || text.at(0) != u'0')
        return false;
    if (n > 1 && text.at(1) != u'.')
        return false;
    for (qsizetype i = 2; i < n; ++i)
        if (text.at(i) != u'0')
            return false;
    return true;
}

void TextGrid::emptyZeroTexts(int firstColumn, int lastColumn) {
    for (QStringList& r : m_rows)
        for (int c = firstColumn; c <= lastColumn && c < r.size(); ++c)
            if (isZeroText(r.at(c)))
                r[c].clear();
}

// A grid with no rows still gives the caption row and one padded empty row.
QList<QStringList> TextGrid::stagingRows() const {
    QList<QStringList> out{m_captions};
    out += m_rows;
    out << padded({});
    return out;
}

} // namespace queries
