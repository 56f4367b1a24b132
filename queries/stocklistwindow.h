#pragma once
#include "querywindow.h"

#include <QToolButton>

// The tool bar pieces the stock windows share.
namespace queries {

class StockListWindow : public QueryWindow {
    Q_OBJECT
public:
    using QueryWindow::QueryWindow;

public slots:
    void PopupMenurkcxPopup(); // opening the print menu: the operator stamp
    void N1Click();            // 标准报表
    void N2Click();            // 报表设置
    void ToolButton11Click();  // 退出&X

protected:
    // What 标准报表 runs and 报表设置 stages for the window's list.
    virtual PrintJob printJob() const { return {}; }
    void showEvent(QShowEvent* event) override;
    void printMenuOpened() override { PopupMenurkcxPopup(); }
    void standardReport() override { N1Click(); }
    void stagedReport() override { N2Click(); }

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
