/*
 * Runs GridEcho's deferred copy of the current cell's text into the echo field.
 */
#include "gridecho.h"

#include <QAbstractItemView>
#include <QLineEdit>

GridEcho::GridEcho(QAbstractItemView* grid, QLineEdit* echo, QObject* parent)
    : QObject(parent), m_grid(grid), m_echo(echo) {}

void GridEcho::post() {
    // The queued call lets copy() run from the event loop after the current key is fully handled.
    // Several keys give several copies, which run in posting order.
    QMetaObject::invokeMethod(this, &GridEcho::copy, Qt::QueuedConnection);
}

QString GridEcho::currentText(const QAbstractItemView* grid) {
    const QModelIndex current = grid->currentIndex();
    if (!current.isValid())
        return {};
    // indexWidget() also answers the editor open on the cell.
    if (auto* editor = qobject_cast<QLineEdit*>(grid->indexWidget(current)))
        return editor->text();
    return current.data(Qt::EditRole).toString();
}

void GridEcho::copy() {
    // Both pointers are QPointers, so once either widget is destroyed the copy does nothing.
    if (m_grid && m_echo)
        m_echo->setText(currentText(m_grid));
}
