#pragma once
#include "textgrid.h"

#include <QAbstractTableModel>
#include <QHash>

// A summary's text grid as a read-only table model: a view shows its cells as they stand, with no item made per
// cell, so a result of many thousand rows shows at once. The column count is fixed; captions stay until a grid that
// has some replaces them.
namespace queries {

class TextGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit TextGridModel(int columns, QObject* parent = nullptr);

    const TextGrid& grid() const { return m_grid; }
    void setGrid(const TextGrid& grid);
    void setAlignment(int column, Qt::Alignment alignment);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    int m_columns;
    TextGrid m_grid;
    QStringList m_captions;
    QHash<int, Qt::Alignment> m_alignment;
};

} // namespace queries
