#pragma once
#include <QList>
#include <QString>
#include <QStringList>

// The result of a summary as text cells: a caption row and the grid rows below it. The summary windows show it,
// later steps read their cells again and the print staging takes its rows.
namespace queries {

class TextGrid {
public:
    explicit TextGrid(const QStringList& captions = {}) : m_captions(captions) {}

    int columnCount() const { return int(m_captions.size()); }
    int rowCount() const { return int(m_rows.size()); }
    const QStringList& captions() const { return m_captions; }

    QString cell(int row, int column) const;
    void setCell(int row, int column, const QString& text);
    const QStringList& row(int r) const { return m_rows.at(r); }
    // Appends a row (padded or cut to the column count); returns its index.
    int appendRow(const QStringList& cells = {});
    void clear() { m_rows.clear(); }

    // Empties every cell of the given columns whose text is a zero of the amount masks ("0" ... "0.000000").
    void emptyZeroTexts(int firstColumn, int lastColumn);
    static bool isZeroText(const QString& text);

    // What a print stages: the caption row, every grid row and one closing row whose cells are empty.
    QList<QStringList> stagingRows() const;

private:
    QStringList padded(QStringList cells) const;
    QStringList m_captions;
    QList<QStringList> m_rows;
};

} // namespace queries
