/*
 * Declares the goods chooser, which supplies CategoryListWindow's three listing hooks and its
 * ToolButton15Click pick. m_rows holds the GoodsRow behind each grid row. m_editor is the editor a
 * pick returns to and is set by openForEditor. m_details stays null until ToolButton9Click first
 * needs the viewer. stockGrid, stockTotal and details expose the stock box and the viewer to
 * callers.
 */
#pragma once
#include "categorylistwindow.h"
#include "models.h"

#include <QList>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QRadioButton;
class QTableWidget;

namespace zelmar {

class Tform_bchp;

// 选择货品: the server set's goods under the category tree, with their stock per warehouse.
class Tform_hpzl01 : public CategoryListWindow {
    Q_OBJECT
public:
    explicit Tform_hpzl01(QWidget* parent = nullptr);
    void openForEditor(Tform_bchp* editor);
    QTableWidget* stockGrid() const { return m_stock; }
    QString stockTotal() const;
    Tform_bchp* details() const { return m_details; }

public slots:
    void checkbox1Click();
    void checkbox2Click();
    void ToolButton9Click();
    void ToolButton15Click() override;
    void CheckBox3Click();
    void RadioButton1Click();
    // The stock box of the current goods item.
    void DatahpDataChange();

private:
    void listAll() override;
    void listCategory(const QString& category) override;
    void listRefreshed() override;
    void fill(const QList<GoodsRow>& rows);
    void sortBy(bool descending);
    QTableWidget* m_stock;
    QComboBox* m_sort;
    QRadioButton *m_asc, *m_desc, *m_byCategory;
    QCheckBox* m_showStock;
    QGroupBox* m_stockBox;
    QLabel *m_stockName, *m_stockTotal;
    QList<GoodsRow> m_rows;
    Tform_bchp* m_editor = nullptr;
    Tform_bchp* m_details = nullptr;
};

} // namespace zelmar
