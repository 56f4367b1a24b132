#pragma once
#include "entrygrid.h"

#include "widgets/formwindow.h"

class QComboBox;
class QToolButton;

// Opening balances of one warehouse: goods with quantity and unit price become new stock rows, logged in csrk.
// The line grid is the entry windows' (EntryGrid) with a hundred lines, amounts in two decimals and no floating
// controls; a pick is checked against the warehouse's stock and the lines above.
class Tform_csrk : public widgets::FormWindow, protected documents::EntryGridHooks {
    Q_OBJECT
public:
    explicit Tform_csrk(QWidget* parent = nullptr);

    documents::LineGrid* grid() const { return m_lines->grid(); }
    documents::GoodsDropDown* dropDown() const { return m_lines->dropDown(); }

public slots:
    void FormShow() override;
    void ActhprkclearExecute();
    void ToolButton1Click();  // 新入库
    void ToolButton2Click();  // 保存
    void ToolButton3Click();  // 取消
    void ToolButton11Click(); // 退出
    void ComboBox3Change();
    void SpeedButton3Click();
    void StringGrid1DblClick();
    void ActpdcfExecute();
    void ActbdbgkxExecute() {}
    void Edit6Change() { m_lines->echoChanged(); }
    void DBGrid1DblClick() { m_lines->takeGoods(); }
    void N1Click() { m_lines->removeCurrentLine(); }
    void radiohprkClick() { m_lines->focusFirstEmptyName(true); }

protected:
    // Amounts in two decimals; the price Enter rewrites once more in the set's format after the cursor moved.
    QString amountFormat() const override;
    QString movedPriceFormat() const override;
    // A pick writes the goods' in price.
    std::optional<QString> pickPrice(const QSqlRecord& goods) const override;
    void goodsTaken() override { ActpdcfExecute(); }

    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setIdle(bool idle);

    QToolButton* m_newButton = nullptr;
    QToolButton* m_saveButton = nullptr;
    QToolButton* m_cancelButton = nullptr;
    QWidget* m_panel = nullptr;
    QComboBox* m_warehouse = nullptr; // ComboBox3
    documents::EntryGrid* m_lines = nullptr;
};
