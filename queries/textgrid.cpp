#include "textgrid.h"

namespace queries {

void TextGrid::setCaptions(const QStringList& captions) {
    m_captions = captions;
    for (QStringList& r : m_rows)
        r = padded(r);
}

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

bool TextGrid::isZeroText(const QString& text) {
    static const QStringList zeros{QStringLiteral("0"),       QStringLiteral("0.0"),    QStringLiteral("0.00"),
                                   QStringLiteral("0.000"),   QStringLiteral("0.0000"), QStringLiteral("0.00000"),
                                   QStringLiteral("0.000000")};
    return zeros.contains(text);
}

void TextGrid::emptyZeroTexts(int firstColumn, int lastColumn) {
    for (QStringList& r : m_rows)
        for (int c = firstColumn; c <= lastColumn && c < r.size(); ++c)
            if (isZeroText(r.at(c)))
                r[c].clear();
}

QList<QStringList> TextGrid::stagingRows() const {
    QList<QStringList> out{m_captions};
    out += m_rows;
    out << padded({});
    return out;
}

} // namespace queries
