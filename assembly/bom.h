#pragma once
#include "modelform.h"
#include "models.h"
#include "modulewindow.h"

#include <QList>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableWidget;
class QTreeWidget;

namespace zelmar {

class Tform_bchp;

// 生产配料单管理: the set's models under the category tree; also the model chooser of the document windows.
class Tform_hpzl : public widgets::FormWindow {
    Q_OBJECT
public:
    explicit Tform_hpzl(QWidget* parent = nullptr);
    // Opened by a document window as its chooser, with 选中 visible.
    void openAsChooser(QWidget* document, const QString& caption);
    QTableWidget* grid() const { return m_grid; }
    QTreeWidget* tree() const { return m_tree; }
    const Model* currentModel() const;
    QString selectedCategory() const { return m_category; }
    void selectRow(int row);

public slots:
    void FormShow() override;
    void TreeView1Click();
    void ToolButton1Click();
    void ToolButton2Click();
    void ToolButton3Click();
    void ToolButton9Click();
    void ToolButton13Click();
    void ToolButton15Click();
    // After a save of the editor: the list reads its models again.
    void reload();

signals:
    void modelChosen(const QString& caption, const Model& model);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void fill(const QList<Model>& models);
    void setButtons(bool any);
    void status(const QString& text);
    QTreeWidget* m_tree;
    QTableWidget* m_grid;
    QPushButton *m_modify, *m_delete, *m_details, *m_pick;
    QLabel* m_status;
    QList<Model> m_models;
    QString m_category;
};

// 选择货品: the server set's goods under the category tree, with their stock per warehouse.
class Tform_hpzl01 : public widgets::FormWindow {
    Q_OBJECT
public:
    explicit Tform_hpzl01(QWidget* parent = nullptr);
    void openForEditor(Tform_bchp* editor);
    QTableWidget* grid() const { return m_grid; }
    QTableWidget* stockGrid() const { return m_stock; }
    QTreeWidget* tree() const { return m_tree; }
    QString stockTotal() const;
    void selectRow(int row);
    Tform_bchp* details() const { return m_details; }

public slots:
    void FormShow() override;
    void TreeView1Click();
    void checkbox1Click();
    void checkbox2Click();
    void ToolButton9Click();
    void ToolButton13Click();
    void ToolButton15Click();
    void CheckBox3Click();
    void RadioButton1Click();
    // The stock box of the current goods item.
    void DatahpDataChange();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void fill(const QList<GoodsRow>& rows);
    void sortBy(bool descending);
    QTreeWidget* m_tree;
    QTableWidget *m_grid, *m_stock;
    QComboBox* m_sort;
    QRadioButton *m_asc, *m_desc, *m_byCategory;
    QCheckBox* m_showStock;
    QGroupBox* m_stockBox;
    QLabel *m_stockName, *m_stockTotal, *m_status;
    QPushButton* m_pick;
    QList<GoodsRow> m_rows;
    QString m_category;
    Tform_bchp* m_editor = nullptr;
    Tform_bchp* m_details = nullptr;
};

// The model editor: the product's goods data and the bill of materials.
class Tform_bchp : public ModelForm {
    Q_OBJECT
public:
    explicit Tform_bchp(QWidget* parent = nullptr);
    void openAdd(QWidget* list, const QString& category);
    void openModify(QWidget* list, const Model& model, const QString& category);
    void openDetails(QWidget* list, const Model& model);
    // The goods chooser's 详情: the item's data, read-only.
    void showGoods(QWidget* chooser, const GoodsRow& goods);
    QTableWidget* dropDown() const { return m_drop; }
    // The goods taken into the current row (drop-down list and goods chooser).
    void takeGoods(const GoodsRow& goods);
    void setCategory(const QString& category);
    void setLookup(GoodsChooser::Lookup method);

public slots:
    void FormShow() override;
    void BitBtn1Click();
    void Edit12Change();
    void DBGrid1DblClick();
    void StringGrid1DblClick();
    void SpeedButton2Click();
    void ActpdcfExecute();
    void enterInGrid();

signals:
    void saved();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void clear();
    Model model() const;
    void recalc(int row);
    QTableWidget* m_drop;
    QLineEdit* m_echo;
    QPushButton* m_save;
    QRadioButton *m_byName, *m_byPinyin, *m_byCode;
    QList<GoodsRow> m_found;
};

} // namespace zelmar
