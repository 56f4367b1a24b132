#include "stocklistwindow.h"

#include <QShowEvent>
#include <QToolButton>

namespace queries {

void StockListWindow::addNavigationTools() {
    addToolSeparator();
    addHandler<QueryWindow>("ToolButton1", "第一&A", &QueryWindow::ToolButton1Click);
    addHandler<QueryWindow>("ToolButton5", "上一&M", &QueryWindow::ToolButton5Click);
    addHandler<QueryWindow>("ToolButton6", "下一&N", &QueryWindow::ToolButton6Click);
    addHandler<QueryWindow>("ToolButton16", "最后&L", &QueryWindow::ToolButton16Click);
    addToolSeparator();
}

void StockListWindow::showEvent(QShowEvent* event) {
    QueryWindow::showEvent(event);
    if (!event->spontaneous())
        FormShow();
}

void StockListWindow::PopupMenurkcxPopup() {
    stampOperator();
}

void StockListWindow::N1Click() {
    printRows(true, printJob());
}

void StockListWindow::N2Click() {
    printRows(false, printJob());
}

void StockListWindow::ToolButton11Click() {
    close();
}

QStringList StockListWindow::navigationTools() {
    return {QStringLiteral("ToolButton1"), QStringLiteral("ToolButton5"), QStringLiteral("ToolButton6"),
            QStringLiteral("ToolButton16")};
}

} // namespace queries
