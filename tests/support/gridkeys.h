#pragma once
#include <QCoreApplication>
#include <QTest>

// Keys as the user types them into a grid: to the open editor, else to the grid; queued work (the grid echo) runs
// after each key.
namespace testsupport {

template <class Grid> void pressKey(Grid* grid, Qt::Key key) {
    QTest::keyClick(grid->editor() ? grid->editor() : grid, key);
    QCoreApplication::processEvents();
}

template <class Grid> void typeText(Grid* grid, const QString& text) {
    for (QChar ch : text) {
        QTest::keyClick(grid->editor() ? grid->editor() : grid, ch.toLatin1());
        QCoreApplication::processEvents();
    }
}

} // namespace testsupport
