#include "gridecho.h"

#include "platform/dialogs.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QChildEvent>
#include <QKeyEvent>
#include <QLineEdit>

namespace widgets {

GridEcho::GridEcho(QAbstractItemView* grid, QLineEdit* echo, QObject* parent)
    : QObject(parent), m_grid(grid), m_viewport(grid->viewport()), m_echo(echo) {
    // The cell editors the grid opens in its viewport: each edit the clerk makes there posts a copy.
    grid->viewport()->installEventFilter(this);
}

GridEcho::~GridEcho() {
    watchInput(false);
}

void GridEcho::post() {
    emit posted();
    m_pending = true;
    watchInput(true);
    QMetaObject::invokeMethod(this, &GridEcho::copy, Qt::QueuedConnection);
}

void GridEcho::flush() {
    if (!m_pending)
        return;
    m_pending = false;
    watchInput(false);
    if (!m_grid || !m_echo)
        return;
    // The cell is being left: its figure is worked out even where the echo already holds the same text (a cell the
    // program set meanwhile, then typed as it was).
    const QString text = currentText(m_grid);
    if (m_echo->text() == text)
        emit m_echo->textChanged(text);
    else
        m_echo->setText(text);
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

namespace {

// Whether a key may take the clerk out of the cell: not text typed into it (a key the grid hands on to the editor it
// opens is one of those, and reaches the cell only after this look), nor Backspace or Delete.
bool mayLeave(const QKeyEvent* k) {
    if (k->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return true;
    if (k->key() == Qt::Key_Backspace || k->key() == Qt::Key_Delete)
        return false;
    const QString text = k->text();
    return text.isEmpty() || !text.at(0).isPrint();
}

} // namespace

bool GridEcho::eventFilter(QObject* watched, QEvent* event) {
    if (m_viewport && watched == m_viewport.data()) {
        // An editor the grid has opened: text pasted, committed by an input method or dropped there is an edit
        // without a key (a key also edits it; its copy is posted once more and finds nothing left to do).
        if (event->type() == QEvent::ChildPolished)
            if (auto* editor = qobject_cast<QLineEdit*>(static_cast<QChildEvent*>(event)->child()))
                connect(editor, &QLineEdit::textEdited, this, &GridEcho::post, Qt::UniqueConnection);
        if (!m_watching)
            return false;
    }
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::ShortcutOverride:
        if (m_pending && mayLeave(static_cast<QKeyEvent*>(event)))
            flush();
        break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel: {
        // Before the click or the wheel acts, the cell the last key went to is echoed as the clerk left it.
        if (!m_pending)
            break;
        const int boxes = dialogs::boxesSoFar();
        flush();
        // A box that refused the figure stands between the clerk and the click: the click is the clerk's answer to
        // a window that has changed since, and does not act after the box.
        if (dialogs::boxesSoFar() != boxes && event->type() != QEvent::Wheel) {
            m_clickStopped = true;
            qApp->installEventFilter(this);
            return true;
        }
        break;
    }
    case QEvent::MouseButtonRelease:
    case QEvent::MouseMove:
        if (m_clickStopped) {
            if (event->type() == QEvent::MouseButtonRelease) {
                m_clickStopped = false;
                if (!m_watching)
                    qApp->removeEventFilter(this);
            }
            return true;
        }
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace widgets
