#pragma once
#include <QObject>
#include <QPointer>

class QAbstractItemView;
class QLineEdit;

namespace widgets {

// Hands the text of a grid's current cell to an echo field once the key just pressed has reached the cell: each
// key posts one copy that runs after the key handling and the editor's update are done. The echo field's
// textChanged does the window's work, so an unchanged text does nothing.
//
// A text put into the cell's editor without a key (pasted from the editor's menu, committed by an input method,
// dropped) posts its copy as a key does.
//
// A copy still waiting runs at once, on the cell it was posted for, when a key that may leave the cell, a click or the
// wheel comes (to any widget): whatever leaves the cell (Enter, Tab, an arrow, a click on another cell, a button, a
// menu or a shortcut) then finds the figure typed already worked out, however quickly it followed the keys. Where
// that work refuses the figure with a box, the click that led to it is stopped: it does not act after the box.
class GridEcho : public QObject {
    Q_OBJECT
public:
    GridEcho(QAbstractItemView* grid, QLineEdit* echo, QObject* parent = nullptr);
    ~GridEcho() override;

    // Called for every key the grid or its editor receives, before the key acts, or after a text is edited.
    void post();
    // The copy still waiting, now.
    void flush();
    bool pending() const { return m_pending; }

    // The current cell as the user sees it: the open editor's text while the cell is being edited.
    static QString currentText(const QAbstractItemView* grid);

signals:
    // A copy has been posted, by a key or by an edit without one: the grid's current cell is the one it is for.
    void posted();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void copy();
    void watchInput(bool on);

    QPointer<QAbstractItemView> m_grid;
    // The grid's viewport, kept apart: its events come also while the grid is being destroyed, when the grid can no
    // longer be asked for it.
    QPointer<QObject> m_viewport;
    QPointer<QLineEdit> m_echo;
    bool m_pending = false;
    bool m_watching = false;
    bool m_clickStopped = false; // the rest of a click stopped by a refusal is stopped too
};

} // namespace widgets
