#pragma once
#include "docgrid.h"
#include "documentkind.h"
#include "documentsave.h"
#include "entrychecks.h"
#include "shell/printentry.h"

#include "shell/kwindow.h"

#include <optional>

class GridEcho;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QRadioButton;
class QToolBar;
class QToolButton;

namespace documents {

// The texts of one kind's entry window: captions of its modes, labels, picker captions and save messages.
struct EntryTexts {
    QString newCaption;         // after the application title, e.g. "【入库单录入】"
    QString modifyCaption;      // opened by the audit centre's 修改
    QString queryModifyCaption; // opened by the kind's query for a change
    QString viewCaption;        // opened to view a stored document
    QString partnerLabel;
    QString warehouseLabel;
    QString partnerEmpty;
    QString warehouseEmpty;
    QString partnerPicker, employeePicker, warehousePicker, typePicker, goodsPicker;
    QString savedQueued, savedDirect, saveFailed; // saveFailed is followed by the error's own text
    QString modifiedQueued, modifiedDirect, modifyFailed; // modifyFailed too
    QString numberTaken, alreadyAudited;
    QString auditRadio;  // the audit centre's radio button of this kind
    QString queryWindow; // the kind's query window
    // Printing: the drop-down and its two items, the report and the staging handler of Tform_dyty.
    QString printMenu = QStringLiteral("PopupMenuhprk");
    QString standardItem = QStringLiteral("N15");
    QString settingsItem = QStringLiteral("N16");
    QString queryModifyFailed = QString(); // a failed save opened by the query; empty: modifyFailed
};

// What a typed quantity is checked against while it is typed (stock, or what a unit still holds).
struct TypedCheck {
    double wanted = 0;  // the quantity the line asks for (with the same goods' other lines where the kind sums)
    double balance = 0; // what there is
    QString refusal;    // the warning when wanted is above balance
};

// How a kind's window differs from goods in, as data; the defaults are goods in.
struct EntryShape {
    bool readsSettings = true; // search method and posting mode from 系统信息表 when shown
    bool duplicateCheck = true;
    bool lineDeletion = true;
    bool dateEditable = false;
    bool numberEditable = true;
    bool saveChecksLines = true;         // false: header checks only, the totals saved as last shown
    bool keepToolBarOnFailure = false;   // a failed new save leaves tool bar and panel as they were
    bool quantityRequired = false;       // the echo of quantity or price fails on an empty quantity
    bool reportInvalidNumber = false;    // the echo's conversion failure is said, not only beeped
    QString fixedFormat;                 // amounts in this format instead of the set's
    QString loadFormat;                  // amounts of a loaded document; empty: as typed
    int advanceBelow = cell::Location;   // Enter moves right while the column is below this
    QList<int> checkAfter{cell::Remark}; // reaching one of these moves on once more and checks the filled lines
    QList<int> checkLeaving;             // Enter in one of these moves on once and checks the filled lines
    // Enter in a header control moves the focus to the next ("StringGrid1": the grid's first line).
    QList<QPair<QString, QString>> headerEnter{{"ComboBox1", "ComboBox2"},
                                               {"ComboBox2", "ComboBox3"},
                                               {"ComboBox3", "Edit5"},
                                               {"ComboBox5", "Edit5"},
                                               {"Edit5", "StringGrid1"}};
    bool customerPicker = false; // the partner button ticks 客户资料 (N19) before it opens the partner list
    bool hasPrintMenu = true;    // false: 打印 gives its hint only
};

// The entry window of a stock document: header, line grid with the live goods search, the two save modes,
// numbering, checks, save, load and printing. A kind supplies its texts and overrides the hooks below; the
// defaults are those of goods in.
class EntryWindow : public KWindow {
    Q_OBJECT
public:
    explicit EntryWindow(QWidget* parent = nullptr);

    virtual const DocumentKind& kind() const;
    virtual const EntryTexts& texts() const = 0;
    virtual const EntryShape& shape() const;

    QString newCaption() const;
    bool isNewMode() const { return windowTitle() == newCaption(); }
    bool isModifyMode() const;
    bool isViewMode() const { return windowTitle() == texts().viewCaption; }

    DocGrid* grid() const { return m_grid; }
    GoodsDropDown* dropDown() const { return m_dropDown; }
    int serial() const { return m_serial; }

    // What an opener of a stored document does: shows the window, hides what the mode hides, loads the number,
    // fills the location list, sets the caption and disables itself. `state` fills the view mode's audit line.
    void openStored(QWidget* opener, const QString& caption, const QString& number, const QString& state = {});

public slots:
    void ToolButton1Click();  // 新单
    void ToolButton2Click();  // 保存
    void ToolButton3Click();  // 取消
    void ToolButton10Click(); // 打印
    void ToolButton11Click(); // 退出
    void ActsystemExecute();
    void ActdisplayExecute();
    void ActpdcfExecute();
    void ActbdbgkxExecute();
    void ActsspdExecute();
    virtual void ActbdExecute(); // stock presence after a pick, in the kinds that issue stock
    void ComboBox3Change();
    void Edit6Change();
    void StringGrid1Click();
    void StringGrid1Exit();
    void DBGrid1DblClick();
    void N1Click();
    void N15Click();
    void N16Click();
    void PopupMenuhprkPopup();
    virtual void SpeedButton1Click();
    void SpeedButton2Click();
    virtual void SpeedButton3Click();
    void SpeedButton4Click();
    void SButtonClick();
    void searchMethodClick();

protected:
    // Builds the controls with the kind's texts and hooks; the kind's constructor calls it.
    void build();

    // Hooks of a kind.
    virtual QList<GridColumn> columns() const { return goodsLineColumns(); }
    virtual int lineRows() const { return 12; }
    virtual QList<RequiredBox> requiredBoxes() const;
    virtual QString typeItemsStatement() const;
    virtual QString partnerItemsStatement() const;
    // What 标准报表 and 报表设置 print: the kind's report, staging and line dataset, with the number on screen.
    virtual printentry::Job printJob() const;
    virtual QString printDataset() const { return printJob().dataset; }
    // The unit price a pick from the drop-down writes; nothing leaves the cell as it is.
    virtual std::optional<QString> pickPrice(const QSqlRecord& goods) const;
    // Typing in the quantity or price of a line (a stock warning in the issuing kinds).
    virtual void quantityTyped(int line) { Q_UNUSED(line); }
    // The check of a typed quantity, before its amount is computed; nothing: no check.
    virtual std::optional<TypedCheck> typedCheck(int line, double quantity) const {
        Q_UNUSED(line);
        Q_UNUSED(quantity);
        return std::nullopt;
    }
    // Enter in the location column: the location list over the cell.
    virtual void enterAtLocation(int line);
    // The location list over column 8 (goods in); without it Enter in that column goes on to the next line.
    virtual bool hasLocationList() const { return true; }
    // The warehouse whose stock a line draws on (the issuing warehouse) and the one that receives a transfer.
    virtual QComboBox* issuingBox() const { return m_warehouse; }
    virtual QComboBox* receivingBox() const { return nullptr; }
    // Stock checks while typing and after a pick: the kind has a stock check and the set forbids negative stock.
    bool checksStock() const;
    // The echo's stock test of a line's quantity; false (after the warning) empties quantity and amount.
    bool stockAllows(int line);
    virtual void fillFromLoad(const LoadedDocument& doc);
    // The refreshes of the opener when the window closes in a modify mode.
    virtual void refreshOpener(const QString& caption);

    // The amount format of typing, totals and saving.
    QString amountFormat() const;
    // A plain message box after a beep (the stock and presence warnings).
    void plainWarning(const QString& text);
    // The presence check's refusal: the warning, the current line emptied, the cursor on its name.
    void refuseLine(const QString& text);
    // The stock presence check of the current line in the issuing warehouse, whatever the kind.
    void requireStockRow();
    // The quantity wanted of the goods of `line` over every line holding them.
    double goodsQuantity(int line, double quantity) const;

    // Clear (the kind's Act...clearExecute).
    void clearDocument();
    Draft draft() const;
    SaveOptions saveOptions() const;
    void showFailure(const EntryFailure& failure);
    // Label7 and Label8 from the lines; false when a quantity or amount cell is no number.
    bool recomputeTotals(bool quantityAsAmount);
    void fillLocations();
    void setButtons(bool newDoc, bool save, bool cancel);
    void setPanelEnabled(bool enabled);
    void hideLocationList();
    void openPicker(const QString& className, const QString& caption, const QStringList& tools = {});

    bool gridKey(QKeyEvent* event);
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    QWidget* m_panel = nullptr;
    QToolBar* m_toolBar = nullptr;
    QToolButton* m_newButton = nullptr;
    QToolButton* m_saveButton = nullptr;
    QToolButton* m_cancelButton = nullptr;
    QToolButton* m_printButton = nullptr;
    QMenu* m_printMenu = nullptr;
    QRadioButton* m_afterAudit = nullptr; // RadioButton1 审核后过帐
    QRadioButton* m_direct = nullptr;     // RadioButton2 直接过帐
    QComboBox* m_partner = nullptr;       // ComboBox1
    QComboBox* m_handler = nullptr;       // ComboBox2
    QComboBox* m_warehouse = nullptr;     // ComboBox3
    QComboBox* m_type = nullptr;          // ComboBox5
    QLineEdit* m_summary = nullptr;       // Edit5
    QLineEdit* m_date = nullptr;          // Edit2
    QLineEdit* m_number = nullptr;        // Edit3
    QLineEdit* m_echo = nullptr;          // Edit6
    QLabel* m_totalQuantity = nullptr;    // Label7
    QLabel* m_totalAmount = nullptr;      // Label8
    QLabel* m_auditState = nullptr;       // Label10
    QLabel* m_searchLabel = nullptr;      // Label9
    QRadioButton* m_byName = nullptr;     // radiohprk1
    QRadioButton* m_byPinyin = nullptr;   // radiohprk2
    QRadioButton* m_byCode = nullptr;     // radiohprk3
    QToolButton* m_goodsButton = nullptr; // SButton
    DocGrid* m_grid = nullptr;
    GoodsDropDown* m_dropDown = nullptr;
    LocationList* m_locations = nullptr;
    GridEcho* m_gridEcho = nullptr;

    int m_serial = 0;
    int m_keptLine = 1;   // current line at the last key in the grid
    int m_keptColumn = 0; // current column at the last key in the grid

private:
    void applyViewMode(bool view);
    void placeFloatingControls();
    SearchMethod searchMethod() const;
    void saveNew();
    void saveModify();
    bool printableRows();
    QString text(int line, int column) const { return m_grid->text(line, column); }
};

// A kind's window given wholly as data: the kind, its texts and its shape.
struct EntryConfig {
    Kind kind;
    EntryTexts texts;
    EntryShape shape;
};

// The windows of the kinds kept apart from goods in (lent goods, returns): ten lines with no key filter, so that
// every cell can be typed into, and no location list.
class ConfiguredEntryWindow : public EntryWindow {
    Q_OBJECT
public:
    explicit ConfiguredEntryWindow(const EntryConfig& config, QWidget* parent = nullptr)
        : EntryWindow(parent), m_config(config) {}
    const DocumentKind& kind() const override { return documents::kind(m_config.kind); }
    const EntryTexts& texts() const override { return m_config.texts; }
    const EntryShape& shape() const override { return m_config.shape; }

protected:
    QList<GridColumn> columns() const override;
    int lineRows() const override { return 10; }
    bool hasLocationList() const override { return false; }

private:
    const EntryConfig& m_config;
};

} // namespace documents
