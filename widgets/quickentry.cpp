#include "quickentry.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QTimer>
#include <utility>

namespace widgets {
namespace {

class ClickEdit : public QObject {
public:
    explicit ClickEdit(QAbstractItemView* grid) : QObject(grid), m_grid(grid), m_wait(new QTimer(this)) {
        m_wait->setObjectName(QStringLiteral("clickEdit"));
        m_wait->setSingleShot(true);
        connect(m_wait, &QTimer::timeout, this, &ClickEdit::openEditor);
        grid->installEventFilter(this);
        grid->viewport()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::MouseButtonPress: {
            m_wait->stop();
            const QModelIndex at = m_grid->indexAt(static_cast<QMouseEvent*>(event)->position().toPoint());
            const bool current = watched == m_grid->viewport() && at.isValid() && at == m_grid->currentIndex() &&
                                 !m_grid->indexWidget(at);
            m_pressed = current ? QPersistentModelIndex(at) : QPersistentModelIndex();
            break;
        }
        case QEvent::MouseButtonRelease: {
            const auto* e = static_cast<QMouseEvent*>(event);
            if (watched == m_grid->viewport() && e->button() == Qt::LeftButton && m_pressed.isValid() &&
                m_grid->indexAt(e->position().toPoint()) == m_pressed)
                m_wait->start(QApplication::doubleClickInterval());
            break;
        }
        case QEvent::MouseButtonDblClick:
            m_wait->stop();
            m_pressed = QPersistentModelIndex();
            break;
        case QEvent::KeyPress: // the key opens the editor itself, with the key in it
        case QEvent::FocusOut:
            if (watched == m_grid)
                m_wait->stop();
            break;
        default:
            break;
        }
        return false;
    }

private:
    void openEditor() {
        // The clerk may have gone on meanwhile: to another control, another window, another cell.
        if (!m_pressed.isValid() || m_pressed != m_grid->currentIndex() || m_grid->indexWidget(m_pressed) ||
            QApplication::focusWidget() != m_grid || !m_grid->isEnabled() ||
            m_grid->editTriggers() == QAbstractItemView::NoEditTriggers)
            return;
        m_grid->edit(m_pressed);
    }

    QAbstractItemView* m_grid;
    QTimer* m_wait;
    QPersistentModelIndex m_pressed;
};

// The control the focus moves on to from `box`: `next` when given, else the next that can take it in the tab order.
QWidget* stepFrom(QComboBox* box, QWidget* next) {
    if (next)
        return next;
    for (QWidget* w = box->nextInFocusChain(); w && w != box; w = w->nextInFocusChain())
        if (w->window() == box->window() && !box->isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus) &&
            w->isEnabled() && w->isVisibleTo(box->window()) && !w->focusProxy())
            return w;
    return nullptr;
}

const char* const kMovesOn = "movesOnWhenChosen";

// Whether the box's last `activated` came from its closed self: ↓, ↑, a letter or the wheel step through its items
// there, and the clerk stays on it; a choice in the open list comes through the list, never through the box.
class Stepping : public QObject {
public:
    explicit Stepping(QComboBox* box) : QObject(box), m_box(box) { box->installEventFilter(this); }
    // Whether the activation just signalled was a step; asked once per activation.
    bool take() { return std::exchange(m_step, false); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != m_box) {
            // The list opened: what is chosen there is a choice.
            if (event->type() == QEvent::Show)
                m_step = false;
            return false;
        }
        switch (event->type()) {
        case QEvent::KeyPress: {
            // Enter in an editable box takes its text as a choice; F4, Alt+↓ and Space open the list.
            const auto* k = static_cast<QKeyEvent*>(event);
            const int key = k->key();
            const bool opens = key == Qt::Key_F4 || key == Qt::Key_Space ||
                               ((key == Qt::Key_Down || key == Qt::Key_Up) && (k->modifiers() & Qt::AltModifier));
            m_step = !opens && key != Qt::Key_Return && key != Qt::Key_Enter;
            if (opens && m_box->view())
                m_box->view()->installEventFilter(this);
            break;
        }
        case QEvent::Wheel:
            m_step = true;
            break;
        case QEvent::MouseButtonPress:
            if (m_box->view())
                m_box->view()->installEventFilter(this);
            m_step = false;
            break;
        case QEvent::FocusIn:
        case QEvent::FocusOut:
        case QEvent::Show:
        case QEvent::Hide:
            m_step = false;
            break;
        default:
            break;
        }
        return false;
    }

private:
    QComboBox* m_box;
    bool m_step = false;
};

// Takes the window's drop-downs at each showing, the ones it made since included.
class EveryChoice : public QObject {
public:
    explicit EveryChoice(QWidget* window) : QObject(window) { window->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show)
            for (QComboBox* box : static_cast<QWidget*>(watched)->findChildren<QComboBox*>())
                if (!box->property(kMovesOn).toBool())
                    moveOnWhenChosen(box);
        return false;
    }
};

} // namespace

void editOnClick(QAbstractItemView* grid) {
    grid->setEditTriggers(grid->editTriggers() & ~QAbstractItemView::SelectedClicked);
    new ClickEdit(grid);
}

void moveOnWhenChosen(QComboBox* box, QWidget* next) {
    box->setProperty(kMovesOn, true);
    QPointer<QWidget> target = next;
    auto* stepping = new Stepping(box);
    QObject::connect(box, &QComboBox::activated, box, [box, target, stepping, given = next != nullptr] {
        if (stepping->take() || (given && !target))
            return;
        if (QWidget* w = stepFrom(box, target))
            w->setFocus(Qt::TabFocusReason);
    });
}

void moveOnFromEveryChoice(QWidget* window) {
    new EveryChoice(window);
}

} // namespace widgets
