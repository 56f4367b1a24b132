#pragma once
#include "modelform.h"
#include "models.h"
#include "modulewindow.h"

#include <QList>
#include <functional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableWidget;
class QTreeWidget;

namespace zelmar {

class Tform_bchp;

// The lists under the category tree (the models, the goods chooser): the tool bar, the tree at the left and the list
// at the right, 选中 shown only while a window uses the list as its chooser, the status line. Showing the window, a
// click in the tree and 刷新 list the rows the same way for both; each says what its rows are.
class CategoryListWindow : public widgets::FormWindow {
    Q_OBJECT
public:
    QTableWidget* grid() const { return m_grid; }
    QTreeWidget* tree() const { return m_tree; }
    QString selectedCategory() const { return m_category; }
    void selectRow(int row);

public slots:
    void FormShow() override;
    void TreeView1Click();
    void ToolButton13Click();             // 刷新
    virtual void ToolButton15Click() = 0; // 选中

protected:
    using FormWindow::FormWindow;
    // The tool bar: the window's own buttons, then 选中 (hidden) and 退出.
    QHBoxLayout* toolBar(const QList<QPushButton*>& own);
    // The tree, the list with its column widths, and the status line.
    void makeTreeAndList(const QList<int>& widths);
    void status(const QString& text);
    void closeEvent(QCloseEvent* event) override;
    // Each lists its rows: all of them, those of the category, all read again. Throw sql::Error.
    virtual void listAll() = 0;
    virtual void listCategory(const QString& category) = 0;
    virtual void listRefreshed() = 0;

    QTreeWidget* m_tree = nullptr;
    QTableWidget* m_grid = nullptr;
    QPushButton* m_pick = nullptr;
    QLabel* m_status = nullptr;
    QString m_category;
};

// 生产配料单管理: the set's models under the category tree; also the model chooser of the document windows.
class Tform_hpzl : public CategoryListWindow {
    Q_OBJECT
public:
    explicit Tform_hpzl(QWidget* parent = nullptr);
    // Opened by a document window as its chooser, with 选中 visible.
    void openAsChooser(QWidget* document, const QString& caption);
    const Model* currentModel() const;

public slots:
    void ToolButton1Click();
    void ToolButton2Click();
    void ToolButton3Click();
    void ToolButton9Click();
    void ToolButton15Click() override;
    // After a save of the editor: the list reads its models again.
    void reload();

signals:
    void modelChosen(const QString& caption, const Model& model);

private:
    void listAll() override;
    void listCategory(const QString& category) override;
    void listRefreshed() override;
    void fill(const QList<Model>& models);
    void setButtons(bool any);
    // The current model read whole and handed to the editor, or the notice `none`; then the status `done`.
    void openInEditor(const QString& none, const std::function<void(Tform_bchp&, const Model&)>& open,
                      const QString& done);
    QPushButton *m_modify, *m_delete, *m_details;
    QList<Model> m_models;
};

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
