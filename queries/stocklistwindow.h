#pragma once
#include "querywindow.h"

// The stock windows' show handler and print menu.
namespace queries {

class StockListWindow : public QueryWindow {
    Q_OBJECT
public:
    using QueryWindow::QueryWindow;

public slots:
    void PopupMenurkcxPopup(); // opening the print menu: the operator stamp

protected:
    void showEvent(QShowEvent* event) override;
    void printMenuOpened() override { PopupMenurkcxPopup(); }
};

} // namespace queries
