#pragma once
#include <QHeaderView>

class QTableView;

namespace widgets {

// A grid's titles (its column titles or its row numbers) in the grid's own face: not made bold for the selection,
// and measured in the face they are painted in, so that a grid is sized and painted without loading a second face.
class GridTitles : public QHeaderView {
public:
    explicit GridTitles(Qt::Orientation orientation, QWidget* parent = nullptr);

    // Gives both of a table's headers this kind. Done before the table has columns, each is measured only once.
    static void setOn(QTableView* table);

protected:
    QSize sectionSizeFromContents(int logicalIndex) const override;
};

} // namespace widgets
