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
    QString modifiedQueued, modifiedDirect, modifyFailed;
    QString numberTaken, alreadyAudited;
    QString auditRadio;  // the audit centre's radio button of this kind
    QString queryWindow; // the kind's query window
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
    virtual void ActbdExecute() {} // checks after a pick; goods in has none
    void ComboBox3Change();
    void Edit6Change();
    void StringGrid1Click();
    void StringGrid1Exit();
    void DBGrid1DblClick();
    void N1Click();
    void N15Click();
    void N16Click();
    void PopupMenuhprkPopup();
    void SpeedButton1Click();
    void SpeedButton2Click();
    void SpeedButton3Click();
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
    // What 标准报表 and 报表设置 print: the kind's report, staging and line dataset, with the number on screen.
    virtual printentry::Job printJob() const;
    virtual QString printDataset() const { return printJob().dataset; }
    // The unit price a pick from the drop-down writes; nothing leaves the cell as it is.
    virtual std::optional<QString> pickPrice(const QSqlRecord& goods) const;
    // Typing in the quantity or price of a line (a stock warning in the issuing kinds).
    virtual void quantityTyped(int line) { Q_UNUSED(line); }
    // Enter in the location column: the location list over the cell.
    virtual void enterAtLocation(int line);
    virtual void fillFromLoad(const LoadedDocument& doc);
    // The refreshes of the opener when the window closes in a modify mode.
    virtual void refreshOpener(const QString& caption);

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

} // namespace documents
