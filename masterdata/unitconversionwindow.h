#pragma once
#include "widgets/formwindow.h"

#include <QSqlRecord>

class MasterListWindow;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
struct Conversion;

// The unit conversions of one goods, and the change of its unit: reached only through the goods list's 单位转换
// items, always for the list's current goods. The caption is the mode.
class Tform_dwzh : public widgets::FormWindow {
    Q_OBJECT
public:
    enum class Mode { Add, Change, Delete, ChangeUnit };

    explicit Tform_dwzh(QWidget* parent = nullptr);

    static QString captionOf(Mode mode);
    // Opens the window for the goods in that mode; the list waits. 修改 and 删除 need a conversion of the goods:
    // without one only the message is shown and false returned.
    bool openFor(Mode mode, const QSqlRecord& goods, QWidget* list);

    QTableWidget* grid() const { return m_grid; }

public slots:
    void FormShow() override;
    void StringGrid1Click(int row);
    void ComboBox3Change(); // the warehouse chosen: its stock unit
    void BitBtn1Click();    // 保存
    void BitBtn2Click();    // 删除
    void BitBtn3Click();    // 更换
    void BitBtn4Click();    // 退出

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    Conversion fields() const;
    void load(const Conversion& c);
    void fillGrid(const QString& bm);
    void focusField(int field);

    QGroupBox* m_content;
    QLineEdit* m_code;
    QLineEdit* m_goodsCode;
    QLineEdit* m_goodsName;
    QLabel* m_warehouseLabel;
    QComboBox* m_warehouse;
    QLabel* m_stockUnitLabel;
    QLineEdit* m_stockUnit;
    QLineEdit* m_number1;
    QComboBox* m_unit1;
    QLineEdit* m_number2;
    QComboBox* m_unit2;
    QPushButton* m_save;
    QPushButton* m_delete;
    QPushButton* m_change;
    QTableWidget* m_grid;
};

// Puts the four 单位转换 items into the goods list's drop-down button (ToolButton9). While the list is a picker,
// they ask for the goods list's right first.
void addUnitConversionItems(MasterListWindow* goodsList);
