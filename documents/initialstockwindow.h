#pragma once
#include "docgrid.h"

#include "widgets/formwindow.h"

class GridEcho;
class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QToolButton;

// Opening balances of one warehouse: goods with quantity and unit price become new stock rows, logged in csrk.
class Tform_csrk : public widgets::FormWindow {
    Q_OBJECT
public:
    explicit Tform_csrk(QWidget* parent = nullptr);

    documents::DocGrid* grid() const { return m_grid; }
    documents::GoodsDropDown* dropDown() const { return m_dropDown; }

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
    void Edit6Change();
    void DBGrid1DblClick();
    void N1Click();
    void radiohprkClick();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool gridKey(QKeyEvent* event);
    void recomputeTotals();
    void setIdle(bool idle);
    void placeDropDown();
    documents::SearchMethod searchMethod() const;
    QString text(int line, int column) const { return m_grid->text(line, column); }

    QToolButton* m_newButton = nullptr;
    QToolButton* m_saveButton = nullptr;
    QToolButton* m_cancelButton = nullptr;
    QWidget* m_panel = nullptr;
    QComboBox* m_warehouse = nullptr; // ComboBox3
    QRadioButton* m_byName = nullptr;
    QRadioButton* m_byPinyin = nullptr;
    QRadioButton* m_byCode = nullptr;
    QLabel* m_totalQuantity = nullptr; // Label7
    QLabel* m_totalAmount = nullptr;   // Label8
    QLineEdit* m_echo = nullptr;       // Edit6
    documents::DocGrid* m_grid = nullptr;
    documents::GoodsDropDown* m_dropDown = nullptr;
    GridEcho* m_gridEcho = nullptr; // tdisplay09
    int m_keptLine = 1;
};
