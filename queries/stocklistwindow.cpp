/*
 * Reruns FormShow on each show the program itself makes. Opening the print menu stamps the
 * operator.
 */
#include "stocklistwindow.h"

#include <QShowEvent>

namespace queries {

void StockListWindow::showEvent(QShowEvent* event) {
    QueryWindow::showEvent(event);
    // Spontaneous shows from the window system skip FormShow and keep the criteria.
    if (!event->spontaneous())
        FormShow();
}

void StockListWindow::PopupMenurkcxPopup() {
    stampOperator();
}

} // namespace queries
