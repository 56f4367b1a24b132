/*
 * Adapts a TextGrid to a read-only QAbstractTableModel. The column count is fixed at construction
 * and may exceed the grid's own columns. Captions are held apart from the grid so that an emptied
 * grid keeps its headings, and per-column alignments are answered through TextAlignmentRole.
 */
#include "textgridmodel.h"

namespace queries {

TextGridModel::TextGridModel(int columns, QObject* parent) : QAbstractTableModel(parent), m_columns(columns) {}

void TextGridModel::setGrid(const TextGrid& grid) {
    beginResetModel();
    m_grid = grid;
    // A grid with no captions, such as a default TextGrid, keeps the headings already shown.
    if (!grid.captions().isEmpty())
        m_captions = grid.captions();
    endResetModel();
}

// The alignment is stored even when there are no rows yet or the column lies past the count, so it
// applies once a grid arrives.
void TextGridModel::setAlignment(int column, Qt::Alignment alignment) {
    m_alignment.insert(column, alignment);
    if (m_grid.rowCount() > 0 && column < m_columns)
        emit dataChanged(index(0, column), index(m_grid.rowCount() - 1, column), {Qt::TextAlignmentRole});
}

int TextGridModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : m_grid.rowCount();
}

int TextGridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : m_columns;
}

QVariant TextGridModel::data(const QModelIndex& index, int role) const {
    // Model columns beyond the grid's own columns show nothing.
    if (!index.isValid() || index.column() >= m_grid.columnCount())
        return {};
    if (role == Qt::DisplayRole)
        return m_grid.cell(index.row(), index.column());
    if (role == Qt::TextAlignmentRole)
        if (const auto a = m_alignment.constFind(index.column()); a != m_alignment.constEnd())
            return int(a->toInt());
    return {};
}

QVariant TextGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < m_captions.size())
        return m_captions.at(section);
    return QAbstractTableModel::headerData(section, orientation, role);
}

Qt::ItemFlags TextGridModel::flags(const QModelIndex& index) const {
    return index.isValid() ? Qt::ItemIsSelectable | Qt::ItemIsEnabled : Qt::NoItemFlags;
}

} // namespace queries
