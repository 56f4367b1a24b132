#pragma once
#include "stocktakemodel.h"

#include "shell/printentry.h"
#include "widgets/formwindow.h"

#include <QTableView>
#include <functional>

namespace widgets {
class GridEcho;
}
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QProgressBar;
class QToolButton;

namespace documents {

// The count grid StringGrid1: a view over the model that keeps only number keys and hands every key (of the grid
// or of an open editor) to the window first.
class StocktakeGrid : public QTableView {
    Q_OBJECT
public:
    explicit StocktakeGrid(StocktakeModel* model, QWidget* parent = nullptr);
    StocktakeModel* rowsModel() const { return m_model; }

    // A cell as the user sees it: the open editor's text while it is being edited (row and column from 0).
    QString text(int row, int column) const;
    void setText(int row, int column, const QString& text);
    void setCurrent(int row, int column);
    QWidget* editor() const;
    void finishEditing();

    // True consumes the key.
    std::function<bool(QKeyEvent*)> keyHandler;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyboardSearch(const QString&) override {}

private:
    bool handleKey(QKeyEvent* event);
    bool editorKey(QKeyEvent* event);

    StocktakeModel* m_model;
    QKeyEvent* m_gridKey = nullptr;
};

} // namespace documents

// Stocktaking: the stock listed against the book, counted, kept unfinished in the stock's working columns, ended
// as a stored stocktake and posted; also the viewer of an ended stocktake.
class Tform_pddj : public widgets::FormWindow {
    Q_OBJECT
public:
    explicit Tform_pddj(QWidget* parent = nullptr);

    documents::StocktakeGrid* grid() const { return m_grid; }
    documents::StocktakeModel* model() const { return m_model; }
    int serial() const { return m_serial; }
    QString statusText() const;
    static QString viewCaption() { return QStringLiteral("盘点单查询详细"); }
    // The size the window opens at where `available` is the screen's free area and `frame` its frame.
    static QSize openingSize(const QSize& available, const QMargins& frame);
    // What the stocktake query does to view an ended stocktake: shows the window without its count buttons,
    // loads the stocktake, sets the caption and disables the query.
    void openForViewing(QWidget* query, const QString& number, const QString& date);

public slots:
    void FormShow() override;
    void ToolButton1Click();  // 查询
    void ToolButton2Click();  // 新盘点
    void ToolButton3Click();  // 继续盘点
    void ToolButton4Click();  // 废弃
    void ToolButton9Click();  // 临时存盘
    void ToolButton10Click(); // 打印
    void ToolButton11Click(); // 退出
    void ToolButton13Click(); // 刷新
    void ToolButton15Click(); // 结束盘点
    void N1Click();           // 标准报表
    void N2Click();           // 报表设置
    void PopupMenurkcxPopup();
    void Actty1Execute();
    void Edit6Change();
    void StringGrid1Click();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // Lists the stock rows into the grid and the status bar; whether a count is in progress among them.
    bool listRows(const documents::StocktakeCriteria& criteria);
    // The status bar and the totals Label1 to Label3 from the grid's rows; `bookOnly` in 查询's shorter form.
    void showTotals(bool bookOnly = false);
    // Shrinks the window to the free area of the screen it opens on.
    void fitToScreen();
    void markUnchanged(bool dateToday);
    void setCounting(bool counting);
    void takeNumber();
    // While counting: a fresh number when another clerk has ended a stocktake under the one shown.
    void renumberIfTaken();
    // Closes the open editor with its text in its cell, and counts a counted figure typed there at once: the echo
    // of the keys typed last runs only after the keys that came with them, Enter and a click on 临时存盘 included.
    void finishEditing();
    bool gridKey(QKeyEvent* event);
    // A counted figure typed as no number, or as one with more digits than the stock keeps: the cell goes back to what
    // it last read as a number, and the clerk is told (and, `toCount`, taken to the counted quantity).
    void refuseCount(int row, int column, const QString& typed, bool toCount = true);
    // The one check of a typed counted figure, as it is typed and as the editor hands it over: a number of at most 15
    // significant digits, or empty. True for anything else in the counted quantity or price, which the caller refuses
    // (refuseCount); texts of other columns pass.
    static bool noCount(int column, const QString& typed);
    bool printableRows();
    printentry::Job printJob(); // what 标准报表 and 报表设置 print: the lines with the three totals
    QString mask() const;
    QString today() const;
    documents::Progress progress();

    QToolButton* tool(const char* name) const;
    QWidget* m_panel = nullptr;
    QCheckBox* m_byCode = nullptr;      // CheckBox1
    QCheckBox* m_byWarehouse = nullptr; // CheckBox2
    QLineEdit* m_code = nullptr;        // Edit1
    QComboBox* m_warehouse = nullptr;   // ComboBox1
    QLineEdit* m_date = nullptr;        // Edit4
    QLineEdit* m_number = nullptr;      // Edit3
    QLabel* m_book = nullptr;           // Label1
    QLabel* m_counted = nullptr;        // Label2
    QLabel* m_difference = nullptr;     // Label3
    QLineEdit* m_echo = nullptr;        // Edit6
    QLabel* m_status = nullptr;         // StatusBar1, panel 1
    QProgressBar* m_progress = nullptr; // ProgressBar1
    QMenu* m_printMenu = nullptr;
    documents::StocktakeModel* m_model = nullptr;
    documents::StocktakeGrid* m_grid = nullptr;
    widgets::GridEcho* m_gridEcho = nullptr;
    int m_serial = 0;
    // The last counted figure of the current cell that read as a number (its amount was computed from it).
    struct {
        int row = -1, column = -1;
        QString text;
    } m_lastCount;
};
