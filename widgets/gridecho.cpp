#include "gridecho.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QLineEdit>

namespace widgets {

GridEcho::GridEcho(QAbstractItemView* grid, QLineEdit* echo, QObject* parent)
    : QObject(parent), m_grid(grid), m_echo(echo) {}

GridEcho::~GridEcho() {
    watchInput(false);
}

void GridEcho::post() {
    m_pending = true;
    watchInput(true);
    QMetaObject::invokeMethod(this, &GridEcho::copy, Qt::QueuedConnection);
}

void GridEcho::flush() {
    copy();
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
    // Copies posted by keys that an earlier flush has already echoed find nothing left to do.
    if (!m_pending)
        return;
    m_pending = false;
    watchInput(false);
    if (m_grid && m_echo)
        m_echo->setText(currentText(m_grid));
}

void GridEcho::watchInput(bool on) {
    if (on == m_watching || !qApp)
        return;
    m_watching = on;
    if (on)
        qApp->installEventFilter(this);
    else
        qApp->removeEventFilter(this);
}

bool GridEcho::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::ShortcutOverride:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
        // Before the next input acts, the cell the last key went to is echoed as the clerk left it.
        if (m_pending)
            flush();
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace widgets
