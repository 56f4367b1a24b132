/*
 * Widens table columns to fit their header titles and the texts of sampled rows, up to a cap, and
 * only ever makes a column wider. keepColumnsFitted fits at once and then queues one more fit
 * after model signals, using a "columnFitPending" property on the view so that a burst of signals
 * gives a single fit. widenToColumns sets the view's minimum width to its visible columns plus
 * frame, scroll bar and row header.
 */
#include "columnfit.h"

#include <QAbstractItemModel>
#include <QHeaderView>
#include <QStyle>
#include <QStyleOption>
#include <QStyledItemDelegate>
#include <QTableView>

namespace platform {

namespace {

// Rows read to find a column's typical content: enough for a screenful, few enough for a large set.
constexpr int kSampleRows = 200;
// Cap in pixels for a fitted width. A column that is already wider keeps its width, because
// fitColumns never narrows.
constexpr int kWidest = 420;

// Fills a header style option the way the header paints the section, using the model's header font
// when one is given. The style then returns the section's size. An empty or blank title gives 0,
// so the column's content alone decides its width.
int titleWidth(QHeaderView* header, int column) {
    QAbstractItemModel* model = header->model();
    QStyleOptionHeader opt;
    opt.initFrom(header);
    const QVariant font = model->headerData(column, Qt::Horizontal, Qt::FontRole);
    if (font.isValid())
        opt.fontMetrics = QFontMetrics(font.value<QFont>());
    opt.section = column;
    opt.orientation = Qt::Horizontal;
    opt.text = model->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
    if (opt.text.trimmed().isEmpty())
        return 0;
    // Room for the sort arrow is reserved whenever arrows are shown, so a column does not turn out
    // too narrow once the sort moves to it.
    if (header->isSortIndicatorShown())
        opt.sortIndicator = QStyleOptionHeader::SortDown;
    return header->style()->sizeFromContents(QStyle::CT_HeaderSection, &opt, QSize(), header).width();
}

// Measures the first kSampleRows rows under the root index. When the cell's delegate is a
// QStyledItemDelegate, the text is measured as that delegate would display it. Only the first line
// of a multi-line text counts. The focus-frame margin is added on both sides, plus 1. For example,
// with a style metric of 2 the margin is 3, so a 100-pixel text needs 100 + 6 + 1 = 107.
int contentWidth(QTableView* view, int column) {
    QAbstractItemModel* model = view->model();
    // A model with no rows gives 0.
    const int rows = qMin(model->rowCount(view->rootIndex()), kSampleRows);
    const int margin = view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1;
    const QFontMetrics viewMetrics(view->font());
    int widest = 0;
    for (int r = 0; r < rows; ++r) {
        const QModelIndex index = model->index(r, column, view->rootIndex());
        const QVariant value = index.data(Qt::DisplayRole);
        if (!value.isValid())
            continue;
        QString text = value.toString();
        if (auto* d = qobject_cast<QStyledItemDelegate*>(view->itemDelegateForIndex(index)))
            text = d->displayText(value, view->locale());
        if (text.isEmpty())
            continue;
        const QVariant font = index.data(Qt::FontRole);
        const int width = (font.isValid() ? QFontMetrics(font.value<QFont>()) : viewMetrics)
                              .horizontalAdvance(text.section(QLatin1Char('\n'), 0, 0));
        widest = qMax(widest, width + 2 * margin + 1);
    }
    return widest;
}

} // namespace

void fitColumns(QTableView* view) {
    if (!view || !view->model())
        return;
    QHeaderView* header = view->horizontalHeader();
    for (int c = 0; c < view->model()->columnCount(view->rootIndex()); ++c) {
        // Hidden and zero-width columns are skipped. So is any column whose resize mode is not
        // Interactive, because the header itself sizes such columns.
        if (view->isColumnHidden(c) || view->columnWidth(c) <= 0 || header->sectionResizeMode(c) != QHeaderView::Interactive)
            continue;
        // Example: a title of 80 and content of 500 give min(420, 500) = 420; if the column is
        // already 450 wide, it is left as it is.
        const int needed = qMin(kWidest, qMax(titleWidth(header, c), contentWidth(view, c)));
        if (needed > view->columnWidth(c))
            view->setColumnWidth(c, needed);
    }
}

// Takes the larger of the row header's size hint and its actual width. Once the view is shown, the
// real space around the viewport (view width minus viewport width) is used if it is larger than
// this estimate.
void widenToColumns(QTableView* view) {
    // Frame, row numbers and scroll bar: as laid out once shown, else as the style gives them.
    int width = 2 * view->frameWidth() + view->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, view);
    if (!view->verticalHeader()->isHidden())
        width += qMax(view->verticalHeader()->sizeHint().width(), view->verticalHeader()->width());
    if (view->isVisible())
        width = qMax(width, view->width() - view->viewport()->width());
    for (int c = 0; c < view->horizontalHeader()->count(); ++c)
        if (!view->isColumnHidden(c))
            width += view->columnWidth(c);
    view->setMinimumWidth(width);
}

void keepColumnsFitted(QTableView* view) {
    fitColumns(view);
    QAbstractItemModel* model = view->model();
    if (!model)
        return;
    // Loads change many cells one by one; one fit after the load is enough.
    const auto refit = [view] {
        if (view->property("columnFitPending").toBool())
            return;
        view->setProperty("columnFitPending", true);
        QMetaObject::invokeMethod(
            view,
            [view] {
                view->setProperty("columnFitPending", false);
                fitColumns(view);
            },
            Qt::QueuedConnection);
    };
    // The view is the connections' context, so they end with the view. Calling this function twice
    // connects twice, but the flag still yields one fit per burst.
    QObject::connect(model, &QAbstractItemModel::modelReset, view, refit);
    QObject::connect(model, &QAbstractItemModel::layoutChanged, view, refit);
    QObject::connect(model, &QAbstractItemModel::rowsInserted, view, refit);
    QObject::connect(model, &QAbstractItemModel::dataChanged, view, refit);
    QObject::connect(model, &QAbstractItemModel::headerDataChanged, view, refit);
}

} // namespace platform
