#pragma once
#include "printhook.h"
#include "querycriteria.h"

#include "widgets/formwindow.h"

#include <QHash>
#include <QSqlRecord>
#include <QToolButton>

class DatasetColumns;
class QLabel;
class QMenu;
namespace sql {
class ListModel;
struct List;
} // namespace sql
class QTableView;
class QToolBar;
class QToolButton;
class QVBoxLayout;

namespace queries {

// The frame every query window shares: tool bar, read-only grid on a dataset of the data module, status bar
// ("统计" and the last count), row stepping, the 打印&P drop-down whose face only explains and whose menu holds
// 标准报表 (N1) and 报表设置 (N2) over the window's print job, and 退出.
class QueryWindow : public widgets::FormWindow {
    Q_OBJECT
public:
    explicit QueryWindow(QWidget* parent = nullptr);

    QString datasetName() const { return m_dataset; }
    sql::ListModel* dataset() const;
    QTableView* grid() const { return m_grid; }
    int rowCount() const;
    int currentRow() const;
    QSqlRecord currentRecord() const;
    void setCurrentRow(int row);
    QString status() const;
    QMenu* printMenu() const { return m_printMenu; }

public slots:
    void ToolButton1Click();  // 第一
    void ToolButton5Click();  // 上一
    void ToolButton6Click();  // 下一
    void ToolButton16Click(); // 最后
    void ToolButton10Click(); // the face of 打印: the hint
    void N1Click();           // 标准报表
    void N2Click();           // 报表设置
    void ToolButton11Click(); // 退出&X

protected:
    // Builds grid and status bar under the tool bar and the given top panel (may be null).
    void buildFrame(const QString& dataset, const QList<GridColumn>& columns, QWidget* top);
    QToolButton* addTool(const QString& name, const QString& caption);
    // A tool button that runs a handler of the window.
    template <class W> QToolButton* addHandler(const char* name, const char* caption, void (W::*handler)()) {
        QToolButton* b = addTool(QLatin1String(name), QString::fromUtf8(caption));
        connect(b, &QToolButton::clicked, static_cast<W*>(this), handler);
        return b;
    }
    void addToolSeparator();
    // 第一&A, 上一&M, 下一&N, 最后&L between two separators.
    void addNavigationTools();
    static QStringList navigationTools();
    // 打印&P with its menu; opening the menu runs printMenuOpened().
    QToolButton* addPrintTool(const QString& menuName);
    virtual void printMenuOpened() = 0;
    virtual void standardReport() { N1Click(); }
    virtual void stagedReport() { N2Click(); }
    // What 标准报表 runs and 报表设置 stages for the window's list.
    virtual PrintJob printJob() const { return {}; }

    QToolButton* tool(const QString& name) const { return m_tools.value(name); }
    void setToolsEnabled(const QStringList& names, bool enabled);
    void setStatus(const QString& text);
    QVBoxLayout* body() const { return m_body; }

    // Lists on the dataset, cursor on the first row; the count and sums as listed, read with the list's keys. A
    // list longer than a few thousand rows shows its first rows at once and the others as the grid scrolls, each
    // batch a short read of its own under the list's condition; a shorter one is read at once. No read stays open on
    // the set while the list is shown. A batch that finds the list changed says so in the status line, one that
    // cannot be read says why.
    Totals runList(const sql::List& list);
    // 标准报表 and 报表设置 over the dataset's rows; without rows the matching notice. The operator is stamped first.
    void printRows(bool standard, const PrintJob& job);
    // The operator into 系统信息表 (the main window's stamp).
    void stampOperator();
    // The print period into 日期表: the two dates, or "0000-00-00" twice.
    void stampPeriod(bool withPeriod, const QDate& from, const QDate& to);
    // A database failure: the database's message in the general error box.
    void reportFailure(const std::exception& e);

    QToolBar* m_toolBar = nullptr;

private:
    QString m_dataset;
    QStringList m_amountFields; // the grid's columns shown in the set's amount format
    DatasetColumns* m_columns = nullptr;
    QTableView* m_grid = nullptr;
    QVBoxLayout* m_body = nullptr;
    QLabel* m_panel0 = nullptr;
    QLabel* m_panel1 = nullptr;
    QMenu* m_printMenu = nullptr;
    QHash<QString, QToolButton*> m_tools;
    QMetaObject::Connection m_changed, m_failed; // the listed dataset's word that its list changed or ended
};

} // namespace queries
