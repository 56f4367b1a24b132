#pragma once
#include <QObject>
#include <QPointer>

class QLineEdit;
class QAbstractItemView;

// Hands the text of a grid's current cell to an echo field once the key just pressed has reached the cell: each
// key posts one copy that runs after the key handling and the editor's update are done, in the order posted. The
// echo field's textChanged does the window's work, so an unchanged text does nothing.
class GridEcho : public QObject {
    Q_OBJECT
public:
    GridEcho(QAbstractItemView* grid, QLineEdit* echo, QObject* parent = nullptr);

    // Called for every key the grid or its editor receives, before the key acts.
    void post();

    // The current cell as the user sees it: the open editor's text while the cell is being edited.
    static QString currentText(const QAbstractItemView* grid);

private:
    void copy();

    QPointer<QAbstractItemView> m_grid;
    QPointer<QLineEdit> m_echo;
};
