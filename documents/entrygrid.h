#pragma once
#include "documentsave.h"
#include "linegridwidgets.h"

#include <QObject>
#include <QSize>
#include <optional>

namespace widgets {
class GridEcho;
}
class QAction;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QRadioButton;
class QToolButton;

namespace documents {

// What a typed quantity is checked against while it is typed (stock, or what a unit still holds).
struct TypedCheck {
    double wanted = 0;  // the quantity the line asks for (with the same goods' other lines where the kind sums)
    double balance = 0; // what there is
    QString refusal;    // the warning when wanted is above balance
};

// How Enter walks a line, what the echo makes of a typed number and whether a line can be deleted, as data; the
// defaults are those of goods in.
struct LineRules {
    int advanceBelow = cell::Location;   // Enter moves right while the column is below this
    QList<int> checkAfter{cell::Remark}; // reaching one of these moves on once more and checks the filled lines
    QList<int> checkLeaving;             // Enter in one of these moves on once and checks the filled lines
    bool quantityRequired = false;       // the echo of quantity or price fails on an empty quantity
    bool reportInvalidNumber = false;    // the echo's conversion failure is said, not only beeped
    bool keepTotalsOnRefusal = false;    // the totals change only when every cell is a number
    bool lineDeletion = true;            // the grid's menu offers 删除光标所在行 (N1)
};

// The controls of a line grid and their rules.
struct GridRules {
    QList<GridColumn> columns = goodsLineColumns();
    int lines = 12;
    QSize dropDownSize{700, 160};
    bool floatingControls = true; // the goods button SButton and the location list ComboBox4 over the grid
    bool locationList = true;     // Enter at and a click on the location cell open the location list
    SearchMethod search = SearchMethod::Code;
    LineRules line;
};

// What the window answers for its line grid.
class EntryGridHooks {
public:
    virtual ~EntryGridHooks() = default;
    // The format of amounts and totals, and of the price Enter rewrites before the cursor moves.
    virtual QString amountFormat() const = 0;
    // The format of the price Enter rewrites once the cursor has moved on.
    virtual QString movedPriceFormat() const { return amountFormat(); }
    // The first test of a typed quantity or price; false has emptied the current line's quantity and amount.
    virtual bool quantityAllowed(int line) {
        Q_UNUSED(line);
        return true;
    }
    // The check of a typed quantity, before its amount is computed; nothing: no check.
    virtual std::optional<TypedCheck> typedCheck(int line, double quantity) const {
        Q_UNUSED(line);
        Q_UNUSED(quantity);
        return std::nullopt;
    }
    // The unit price a pick from the drop-down writes; nothing leaves the cell as it is.
    virtual std::optional<QString> pickPrice(const QSqlRecord& goods) const = 0;
    // Whether goods may be taken from the drop-down into the current line now; a refusal has told the clerk why
    // and leaves the line as it stands.
    virtual bool mayTakeGoods() { return true; }
    // Goods from the drop-down have been written into the current line.
    virtual void goodsTaken() {}
};

// The line grid of an entry window with what works on it: the keys (Enter's walk along a line, the price rewritten),
// the echo of the typed text (the live goods search, amounts and totals while a number is typed), the goods
// drop-down and the location list, the checks of the lines, and the search method. Its controls are made on the
// window's panel; the window lays out the search controls, the grid and the totals row.
class EntryGrid : public QObject {
    Q_OBJECT
public:
    EntryGrid(const GridRules& rules, EntryGridHooks& hooks, QWidget* panel);

    LineGrid* grid() const { return m_grid; }
    GoodsDropDown* dropDown() const { return m_dropDown; }
    QLineEdit* echo() const { return m_echo; }                 // Edit6
    QToolButton* goodsButton() const { return m_goodsButton; } // SButton; nullptr without floating controls
    QAction* deleteLineAction() const { return m_deleteLine; } // N1
    QList<QWidget*> searchControls() const;                    // Label9 and the three method buttons
    QHBoxLayout* totalsRow() const { return m_totalsRow; }     // the captions with Label7 and Label8

    SearchMethod searchMethod() const;
    void setSearchMethod(SearchMethod method);
    // The search-method buttons' cursor: the first line without a name; all named, the last line or nowhere.
    void focusFirstEmptyName(bool lastWhenFull);

    // A key for the grid or its editor, before it acts; true consumes it.
    bool key(QKeyEvent* event);
    // The echo's text changed: the live search in the name column, the amount and totals in quantity and price.
    void echoChanged();
    // The goods of the drop-down's current row into the current line.
    void takeGoods();

    // Label7 and Label8 from the lines; false when a quantity or amount cell is no number.
    bool recomputeTotals(bool quantityAsAmount);
    // Every line's amount from its quantity and price, then the totals.
    void recomputeAmounts();
    void showTotals(const QString& quantity, const QString& amount);
    // The current line's goods once more in another line: the message, the current line emptied.
    bool refuseDuplicate();
    // The completeness check of the lines up to the current one: the message and the cursor on the empty cell.
    void checkFilledLines();
    void removeCurrentLine();
    // The quantity wanted of the goods of `line` over every line holding them, with `quantity` for that line.
    double goodsQuantity(int line, double quantity) const;

    void placeFloatingControls();
    // A click in the grid: the location list over a location cell, else hidden.
    void cellClicked();
    void fillLocations(const QString& warehouse);
    void hideLocations();
    // Closing: the editor's text written, drop-down and location list hidden.
    void hidePopups();
    // Empty lines and totals, the cursor on the first name.
    void clear();
    // The view mode: nothing typed, picked or deleted.
    void setReadOnly(bool readOnly);

    // The lines of a draft: every complete line, and every named one for the stock check; with `shownTotals` the
    // totals as shown.
    void writeTo(Draft& draft, bool shownTotals) const;
    void load(const QList<DraftLine>& lines, const QString& amountFormat);

signals:
    void searchChosen(); // a search-method button was clicked

private:
    QString text(int line, int column) const { return m_grid->text(line, column); }
    void enterAtLocation(int line);
    void showLocations(int line);
    void emptyQuantity(int line);

    GridRules m_rules;
    EntryGridHooks& m_hooks;
    QWidget* m_panel;
    QLabel* m_searchLabel = nullptr;    // Label9
    QRadioButton* m_byName = nullptr;   // radiohprk1
    QRadioButton* m_byPinyin = nullptr; // radiohprk2
    QRadioButton* m_byCode = nullptr;   // radiohprk3
    LineGrid* m_grid = nullptr;         // StringGrid1
    QAction* m_deleteLine = nullptr;
    QHBoxLayout* m_totalsRow = nullptr;
    QLabel* m_totalQuantity = nullptr; // Label7
    QLabel* m_totalAmount = nullptr;   // Label8
    QLineEdit* m_echo = nullptr;       // Edit6
    widgets::GridEcho* m_gridEcho = nullptr;
    QToolButton* m_goodsButton = nullptr; // SButton
    GoodsDropDown* m_dropDown = nullptr;  // DBGrid1
    LocationList* m_locations = nullptr;  // ComboBox4
    int m_keptLine = 1;                   // current line at the last key in the grid
};

} // namespace documents
