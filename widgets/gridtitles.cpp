/*
 * A header view that stays clickable without emphasising selected sections, set on both edges of a
 * table by setOn(), and that measures each section from its model data through the style.
 */
#include "gridtitles.h"

#include <QIcon>
#include <QPixmap>
#include <QStyleOptionHeader>
#include <QTableView>

namespace widgets {

GridTitles::GridTitles(Qt::Orientation orientation, QWidget* parent) : QHeaderView(orientation, parent) {
    // A table's own headers are clickable; only the emphasis of the selected sections is left out.
    setSectionsClickable(true);
    setHighlightSections(false);
}

void GridTitles::setOn(QTableView* table) {
    table->setHorizontalHeader(new GridTitles(Qt::Horizontal, table));
    table->setVerticalHeader(new GridTitles(Qt::Vertical, table));
}

QSize GridTitles::sectionSizeFromContents(int logicalIndex) const {
    ensurePolished();
    const QAbstractItemModel* m = model();
    // A size hint from the model wins outright; otherwise the style measures the section from its
    // font, text and icon.
    if (const QVariant hint = m->headerData(logicalIndex, orientation(), Qt::SizeHintRole); hint.isValid())
        return hint.toSize();
    QStyleOptionHeader opt;
    initStyleOption(&opt);
    opt.section = logicalIndex;
    const QVariant face = m->headerData(logicalIndex, orientation(), Qt::FontRole);
    opt.fontMetrics = QFontMetrics(face.canConvert<QFont>() ? face.value<QFont>() : font());
    opt.text = m->headerData(logicalIndex, orientation(), Qt::DisplayRole).toString();
    const QVariant decoration = m->headerData(logicalIndex, orientation(), Qt::DecorationRole);
    opt.icon = decoration.value<QIcon>();
    // The decoration may be an icon or a pixmap; the pixmap is taken only when no icon was found.
    if (opt.icon.isNull())
        opt.icon = decoration.value<QPixmap>();
    // While indicators are shown, every section is measured with room for one, not just the sorted
    // section.
    if (isSortIndicatorShown())
        opt.sortIndicator = QStyleOptionHeader::SortDown;
    return style()->sizeFromContents(QStyle::CT_HeaderSection, &opt, QSize(), this);
}

} // namespace widgets
