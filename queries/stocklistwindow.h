#pragma once
#include "querywindow.h"

#include <QToolButton>

// The tool bar pieces the stock windows share.
namespace queries {

class StockListWindow : public QueryWindow {
public:
    using QueryWindow::QueryWindow;

protected:
    // A tool button that runs a handler of the window.
    template <class W> QToolButton* addHandler(const char* name, const char* caption, void (W::*handler)()) {
        QToolButton* b = addTool(QLatin1String(name), QString::fromUtf8(caption));
        connect(b, &QToolButton::clicked, static_cast<W*>(this), handler);
        return b;
    }
    // 第一&A, 上一&M, 下一&N, 最后&L between two separators.
    void addNavigationTools();
    static QStringList navigationTools();
};

} // namespace queries
