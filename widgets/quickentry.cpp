#include "quickentry.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QMouseEvent>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QTimer>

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
    QObject::connect(box, &QComboBox::activated, box, [box, target, given = next != nullptr] {
        if (given && !target)
            return;
        if (QWidget* w = stepFrom(box, target))
            w->setFocus(Qt::TabFocusReason);
    });
}

void moveOnFromEveryChoice(QWidget* window) {
    new EveryChoice(window);
}

} // namespace widgets
