#pragma once
#include "documentkind.h"
#include "entrygrid.h"
#include "entryheader.h"

#include "widgets/formwindow.h"

#include <optional>

class QComboBox;
class QHBoxLayout;
class QLabel;
class QRadioButton;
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
    QString savedQueued, savedDirect, saveFailed;         // saveFailed is followed by the error's own text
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

// How a kind's window differs from goods in, as data; the defaults are goods in.
struct EntryShape {
    bool readsSettings = true; // search method and posting mode from 系统信息表 when shown
    bool duplicateCheck = true;
    bool saveChecksLines = true;       // false: header checks only, the totals saved as last shown
    bool keepToolBarOnFailure = false; // a failed new save leaves tool bar and panel as they were
    QString fixedFormat;               // amounts in this format instead of the set's
    QString loadFormat;                // amounts of a loaded document; empty: as typed
    bool customerPicker = false;       // the partner button ticks 客户资料 (N19) before it opens the partner list
    bool hasPrintMenu = true;          // false: 打印 gives its hint only
    HeaderRules header;                // date and number typed or not, Enter's walk through the header
    LineRules line;                    // Enter's walk along a line, the echo of typed numbers, deleting lines
};

// The entry window of a stock document: tool bar and save modes above its two parts, the header (EntryHeader) and
// the line grid (EntryGrid). Its jobs stand apart from it: the save (entrysaving, over DocumentSave), the load
// (DocumentLoad), printing (entryprint) and the stock checks of a pick and a typed quantity (entrystock); the window
// hands them what is on screen and shows what they answer. A kind supplies its texts and shape and overrides the
// hooks below; the defaults are those of goods in.
class EntryWindow : public widgets::FormWindow, protected EntryGridHooks {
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

    EntryHeader* header() const { return m_header; }
    EntryGrid* lines() const { return m_lines; }
    LineGrid* grid() const { return m_lines->grid(); }
    GoodsDropDown* dropDown() const { return m_lines->dropDown(); }
    int serial() const { return m_header->serial(); }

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
    void ActbdbgkxExecute() { m_lines->checkFilledLines(); }
    void ActsspdExecute() { m_lines->recomputeAmounts(); }
    virtual void ActbdExecute(); // stock presence after a pick, in the kinds that issue stock
    void ComboBox3Change();
    void Edit6Change() { m_lines->echoChanged(); }
    void StringGrid1Click() { m_lines->cellClicked(); }
    void StringGrid1Exit();
    void DBGrid1DblClick() { m_lines->takeGoods(); }
    void N1Click();
    void N15Click();
    void N16Click();
    void PopupMenuhprkPopup();
    virtual void SpeedButton1Click();
    void SpeedButton2Click();
    virtual void SpeedButton3Click();
    void SpeedButton4Click();
    void SButtonClick();
    void searchMethodClick() { m_lines->focusFirstEmptyName(false); }

protected:
    // Builds the controls with the kind's texts and hooks; the kind's constructor calls it.
    void build();

    // Hooks of a kind.
    virtual QList<GridColumn> columns() const { return goodsLineColumns(); }
    virtual int lineRows() const { return 12; }
    virtual QList<RequiredBox> requiredBoxes() const;
    virtual QString typeItemsStatement() const;
    virtual QString partnerItemsStatement() const;
    // The data module's dataset that 标准报表 and 报表设置 read the lines into (entryprint).
    virtual QString printDataset() const;
    // The location list over column 8 (goods in); without it Enter in that column goes on to the next line.
    virtual bool hasLocationList() const { return true; }
    virtual void fillFromLoad(const LoadedDocument& doc);
    // The refreshes of the opener when the window closes in a modify mode.
    virtual void refreshOpener(const QString& caption);

    // The line grid's hooks: the amount format, the stock test of a typed quantity, the price of a pick (that of
    // the kind's goods picker) and the checks after it.
    QString amountFormat() const override;
    bool quantityAllowed(int line) override;
    std::optional<QString> pickPrice(const QSqlRecord& goods) const override;
    bool mayTakeGoods() override;
    // Before the warehouse the lines issue from is chosen: says so, sends the clerk there and answers true.
    bool refusedForWarehouse();
    void goodsTaken() override;

    // The presence check's refusal: a plain warning, the current line emptied, the cursor on its name.
    void refuseLine(const QString& text);
    // The stock presence check of the current line in the issuing warehouse, whatever the kind.
    void requireStockRow();

    // Clear (the kind's Act...clearExecute).
    void clearDocument();
    void setButtons(bool newDoc, bool save, bool cancel);
    void setPanelEnabled(bool enabled);
    void fillLocations();
    void openPicker(const QString& className, const QString& caption, const QStringList& tools = {});

    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QHBoxLayout* buildToolBar();
    void connectHandlers();
    void applyViewMode(bool view);
    QList<QWidget*> hiddenWhenViewing() const;
    // The window's part of a save: what it hands over, and what it shows of the outcome (entrysaving).
    Draft draft() const;
    void showFailure(const EntryFailure& failure);
    void save(bool modify);
    void endEditing(bool modify);

    QWidget* m_panel = nullptr;
    QToolButton* m_newButton = nullptr;
    QToolButton* m_saveButton = nullptr;
    QToolButton* m_cancelButton = nullptr;
    QRadioButton* m_afterAudit = nullptr; // RadioButton1 审核后过帐
    QRadioButton* m_direct = nullptr;     // RadioButton2 直接过帐
    QLabel* m_auditState = nullptr;       // Label10
    EntryHeader* m_header = nullptr;
    EntryGrid* m_lines = nullptr;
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
