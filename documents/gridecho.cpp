#include "gridecho.h"

#include <QLineEdit>
#include <QTableWidget>

GridEcho::GridEcho(QTableWidget* grid, QLineEdit* echo, QObject* parent)
    : QObject(parent), m_grid(grid), m_echo(echo) {}

void GridEcho::post() {
    QMetaObject::invokeMethod(this, &GridEcho::copy, Qt::QueuedConnection);
}

QString GridEcho::currentText(const QTableWidget* grid) {
    const QModelIndex current = grid->currentIndex();
    if (!current.isValid())
        return {};
    // indexWidget() also answers the editor open on the cell.
    if (auto* editor = qobject_cast<QLineEdit*>(grid->indexWidget(current)))
        return editor->text();
    const QTableWidgetItem* item = grid->item(current.row(), current.column());
    return item ? item->text() : QString();
}

void GridEcho::copy() {
    if (m_grid && m_echo)
        m_echo->setText(currentText(m_grid));
}
