#pragma once
#include "entrychecks.h"

#include <QComboBox>
#include <QSqlDatabase>
#include <QSqlRecord>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTableWidget>
#include <functional>

class DatasetColumns;

// The line grid's widgets, which entrygrid drives: the grid StringGrid1 itself, the goods drop-down and the
// storage-location list.
namespace documents {

// The editors of an editable grid: plain line edits whose keys go to `onKey` first (true consumes the key).
class KeyFirstDelegate : public QStyledItemDelegate {
public:
    KeyFirstDelegate(QObject* parent, std::function<bool(QKeyEvent*)> onKey);
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const override;

protected:
    bool eventFilter(QObject* editor, QEvent* event) override;

private:
    std::function<bool(QKeyEvent*)> m_onKey;
};

// One column of a line grid.
struct GridColumn {
    QString title;
    int width = 60;
    bool editable = true;
    bool numeric = false; // typing keeps backspace, "-", "." and digits only
};

// The goods-in columns, which most kinds share: name, code, model, size (规格), unit, quantity, price, amount,
// location, remark and the zero-width stop at the end of a line.
QList<GridColumn> goodsLineColumns();

// The line grid StringGrid1: the titles are the fixed header row and lines count from 1 as the windows say
// ("第【3】行"). Cells read while being edited give the editor's live text. Every key the grid or an open editor
// receives goes to `keyHandler` first; then the numeric columns drop what is not part of a number.
class LineGrid : public QTableWidget {
    Q_OBJECT
public:
    explicit LineGrid(QWidget* parent = nullptr);
    using QTableWidget::edit;

    void setColumns(const QList<GridColumn>& columns);
    void setLineCount(int lines);
    int lineCount() const { return rowCount(); }

    QString text(int line, int column) const;
    void setText(int line, int column, const QString& text);
    GridLines lines() const;
    void clearLine(int line);
    void clearAll();
    // The lines below `line` move up one line; the last line becomes empty.
    void removeLine(int line);
    // The first line whose cell in `column` is empty; 0 when every line has it filled.
    int firstEmptyLine(int column) const;
    // Goods taken into a line from the drop-down or a picker: name to unit, the price when one is given, the
    // goods' initial location; the cursor goes to the quantity, which becomes "0".
    void takeGoods(int line, const QSqlRecord& goods, const std::optional<QString>& price);
    // The price cell rewritten in an amount format; a price that is no number gives the message and false.
    bool rewritePrice(int line, const QString& mask);

    int currentLine() const { return currentRow() + 1; }
    void setCurrent(int line, int column);

    bool isEditing() const { return editor() != nullptr; }
    QWidget* editor() const;
    // Writes the open editor's text into its cell and closes it.
    void finishEditing();

    void setReadOnly(bool readOnly);
    bool isReadOnly() const { return m_readOnly; }

    // True consumes the key.
    std::function<bool(QKeyEvent*)> keyHandler;

    static bool droppedByNumericFilter(const QKeyEvent* event);

signals:
    // The focus went to a widget outside the grid and its editor.
    void focusLeft();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
    void keyboardSearch(const QString&) override {}
    void focusOutEvent(QFocusEvent* event) override;

private:
    bool handleKey(QKeyEvent* event);
    bool editorKey(QKeyEvent* event);

    QList<GridColumn> m_columns;
    bool m_readOnly = false;
    QKeyEvent* m_gridKey = nullptr; // the key the grid is handling and may forward to a new editor
};

enum class SearchMethod { Name, Pinyin, Code }; // 汉字, 拼音, 编码

// Opens a list window as a picker for `caller` under `caption` (caller disabled) and shows the named tools.
void openListPicker(QWidget* caller, const QString& className, const QString& caption, const QStringList& tools = {});

// The statement of the live goods search: goods whose short name, pinyin initials or code start with the text.
QString goodsSearchStatement(SearchMethod method);

// The goods drop-down DBGrid1 over the data module's goods query ADOhp; read-only. Double click or Enter takes the
// current goods, Escape hides it.
class GoodsDropDown : public QTableView {
    Q_OBJECT
public:
    explicit GoodsDropDown(QWidget* parent = nullptr);
    // Re-opens ADOhp on the search and returns the number of goods found. Throws sql::Error.
    int search(SearchMethod method, const QString& text);
    // The live search of the name cell: shown when the text is not empty and goods are found, else hidden.
    bool searchAndShow(SearchMethod method, const QString& text);
    int rows() const;
    QSqlRecord currentRecord() const;

signals:
    void taken();
    void dismissed();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void bind();
    DatasetColumns* m_columns;
};

// The storage-location list ComboBox4 shown over the location column: items warehouse + "-" + location.
class LocationList : public QComboBox {
    Q_OBJECT
public:
    explicit LocationList(QWidget* parent = nullptr);
    static QStringList itemsOf(const QSqlDatabase& db, const QString& warehouse);
    void fill(const QSqlDatabase& db, const QString& warehouse);

signals:
    // Enter, or an item chosen.
    void chosen(const QString& text);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace documents
