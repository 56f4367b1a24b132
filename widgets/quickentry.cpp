#include "quickentry.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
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
    explicit Stepping(QComboBox* box) : QObject(box), m_box(box) {
        box->installEventFilter(this);
        // The list however it opens (by the program too): what is chosen there is a choice.
        box->view()->installEventFilter(this);
    }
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
            if (stepsFromBlank(k))
                return true;
            const bool opens = key == Qt::Key_F4 || key == Qt::Key_Space ||
                               ((key == Qt::Key_Down || key == Qt::Key_Up) && (k->modifiers() & Qt::AltModifier));
            // In an editable box the letters are typed text: only the arrows and the pages step there.
            const bool stepKey = !m_box->isEditable() || key == Qt::Key_Down || key == Qt::Key_Up ||
                                 key == Qt::Key_PageDown || key == Qt::Key_PageUp;
            m_step = !opens && stepKey && key != Qt::Key_Return && key != Qt::Key_Enter;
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
    // ↓ or ↑ on a closed box that shows no item of its own: its first item, as a step. The box's own step would go
    // on from the item it holds behind the blank (the second item, or nothing past the last).
    bool stepsFromBlank(const QKeyEvent* k) {
        const int key = k->key();
        if ((key != Qt::Key_Down && key != Qt::Key_Up) || (k->modifiers() & (Qt::AltModifier | Qt::ControlModifier)) ||
            m_box->count() == 0)
            return false;
        const bool blank = m_box->currentIndex() < 0 ||
                           (m_box->isEditable() && m_box->currentText() != m_box->itemText(m_box->currentIndex()));
        if (!blank)
            return false;
        int first = 0;
        while (
            first < m_box->count() &&
            !(m_box->model()->index(first, m_box->modelColumn(), m_box->rootModelIndex()).flags() & Qt::ItemIsEnabled))
            ++first;
        if (first >= m_box->count())
            return false;
        m_box->setCurrentIndex(first);
        // As the box's own step: signalled as activated, and taken as a step.
        m_step = true;
        emit m_box->activated(first);
        emit m_box->textActivated(m_box->itemText(first));
        return true;
    }

    QComboBox* m_box;
    bool m_step = false;
};

// The box's one Stepping, made on first use.
Stepping* steppingOf(QComboBox* box) {
    for (QObject* child : box->children())
        if (auto* s = dynamic_cast<Stepping*>(child))
            return s;
    return new Stepping(box);
}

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

// The selection of a proposed text: kept until the clerk edits the box.
class Proposed : public QObject {
public:
    explicit Proposed(QLineEdit* box) : QObject(box), m_box(box) {
        box->installEventFilter(this);
        connect(box, &QLineEdit::textEdited, this, [this] { m_proposed = false; });
    }
    void propose(const QString& text) {
        m_box->setText(text);
        m_proposed = !text.isEmpty();
        if (m_box->hasFocus())
            m_box->selectAll();
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        switch (event->type()) {
        case QEvent::FocusIn:
            m_byClick = static_cast<QFocusEvent*>(event)->reason() == Qt::MouseFocusReason;
            if (m_proposed)
                m_box->selectAll();
            break;
        case QEvent::MouseButtonPress:
            // The press that gave the focus would place the caret: it selects the proposed text instead.
            if (m_proposed && std::exchange(m_byClick, false) &&
                static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
                m_box->selectAll();
                m_swallowRelease = true;
                return true;
            }
            m_byClick = false;
            break;
        case QEvent::MouseMove:
        case QEvent::MouseButtonRelease:
            if (m_swallowRelease) {
                if (event->type() == QEvent::MouseButtonRelease)
                    m_swallowRelease = false;
                return true;
            }
            break;
        default:
            break;
        }
        return false;
    }

private:
    QLineEdit* m_box;
    bool m_proposed = false;
    bool m_byClick = false;
    bool m_swallowRelease = false;
};

// Fills a window from its code box on Enter there, and when the focus leaves the box for another control with a
// text typed since the last fill.
class CodeFill : public QObject {
public:
    CodeFill(QLineEdit* box, std::function<bool()> fill) : QObject(box), m_box(box), m_fill(std::move(fill)) {
        box->installEventFilter(this);
        connect(box, &QLineEdit::textEdited, this, [this] { m_filled = false; });
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key != Qt::Key_Return && key != Qt::Key_Enter)
                return false;
            m_filled = m_fill();
            return true;
        }
        if (event->type() == QEvent::FocusOut) {
            const Qt::FocusReason why = static_cast<QFocusEvent*>(event)->reason();
            const bool left = why == Qt::TabFocusReason || why == Qt::BacktabFocusReason || why == Qt::MouseFocusReason;
            if (left && !m_filled && !m_box->isReadOnly() && !m_box->text().isEmpty()) {
                m_filled = true; // one fill for one leaving
                // Once the focus has arrived where the clerk sent it: a box the fill opens stands over the window
                // with the focus settled, and the fill may send the focus back.
                QTimer::singleShot(0, this, [this] { m_filled = m_fill(); });
            }
        }
        return false;
    }

private:
    QLineEdit* m_box;
    std::function<bool()> m_fill;
    bool m_filled = true; // nothing typed yet
};

} // namespace

void propose(QLineEdit* box, const QString& text) {
    Proposed* p = nullptr;
    for (QObject* child : box->children())
        if ((p = dynamic_cast<Proposed*>(child)))
            break;
    if (!p)
        p = new Proposed(box);
    p->propose(text);
}

void fillFromCode(QLineEdit* box, std::function<bool()> fill) {
    new CodeFill(box, std::move(fill));
}

void editOnClick(QAbstractItemView* grid) {
    grid->setEditTriggers(grid->editTriggers() & ~QAbstractItemView::SelectedClicked);
    new ClickEdit(grid);
}

void moveOnWhenChosen(QComboBox* box, QWidget* next) {
    box->setProperty(kMovesOn, true);
    QPointer<QWidget> target = next;
    onChosen(box, [box, target, given = next != nullptr] {
        if (given && !target)
            return;
        if (QWidget* w = stepFrom(box, target))
            w->setFocus(Qt::TabFocusReason);
    });
}

void onChosen(QComboBox* box, std::function<void()> chosen, std::function<void()> stepped) {
    Stepping* stepping = steppingOf(box);
    QObject::connect(box, &QComboBox::activated, box,
                     [stepping, chosen = std::move(chosen), stepped = std::move(stepped)] {
                         if (!stepping->take())
                             chosen();
                         else if (stepped)
                             stepped();
                     });
}

void stepWithArrows(QComboBox* box) {
    steppingOf(box);
}

void moveOnFromEveryChoice(QWidget* window) {
    new EveryChoice(window);
}

} // namespace widgets
