#pragma once
#include "goodsdialog.h"
#include "goodslistservice.h"
#include "listwindow.h"

#include "shell/printentry.h"

class QCheckBox;
class QComboBox;
class QDockWidget;
class QLabel;
class QRadioButton;
class QTableWidget;
class QTreeWidget;
class QTreeWidgetItem;

// The goods list: goods added, changed, viewed and deleted through the goods dialog, filtered by category or
// location, sorted, found and printed, with the stock panel of the current goods; also the goods picker of the
// documents and queries, which hands over the current goods by the caption they give it.
class Tform_hpzl : public MasterListWindow, public GoodsSaveSink {
    Q_OBJECT
public:
    explicit Tform_hpzl(QWidget* parent = nullptr);

    QList<PickTarget> pickTargets() const override;

    // The filter of the last tree click: a category name, a location reference (ckmc-hwmc) or empty.
    QString filterText() const { return m_filter; }
    QTreeWidget* categoryTree() const { return m_categoryTree; }
    QTreeWidget* locationTree() const { return m_locationTree; }
    QDockWidget* stockPanel() const { return m_stockDock; }

    // 修改, 删除, 上一, 下一, 详情 and 查询 (and 单位转换 where asked), which need a row.
    void setRowToolsEnabled(bool enabled, bool withConversion = false);
    // After the dialog saved: the rows re-read with the current statement, the goods current.
    void goodsSaved(const QString& code) override;
    // The row tools on, then as goodsSaved.
    void goodsAdded(const QString& code) override;

public slots:
    void FormShow() override;
    void ToolButton1Click();                    // 添加
    void ToolButton2Click();                    // 修改
    void ToolButton3Click();                    // 删除
    void ToolButton6Click();                    // 查询
    void ToolButton7Click();                    // 详情
    void ToolButton8Click();                    // 刷新
    void ToolButton10Click();                   // 打印 itself: how to print
    void N1Click();                             // 打印 → 标准报表
    void N2Click();                             // 打印 → 报表设置
    void TreeView1Click(QTreeWidgetItem* item); // category tree
    void TreeView2Click(QTreeWidgetItem* item); // location tree
    void RadioButton1Click();                   // 货品类别
    void RadioButton2Click();                   // 货位资料
    void directionClick();                      // 升序 / 降序
    void CheckBox1Click();                      // 显示库存量
    void DatahpDataChange();                    // the stock panel follows the current goods

protected:
    QString nameField() const override { return QStringLiteral("bm"); }
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void runStatement(const Statement& statement);
    void hideStockPanel();
    void fitStockPanel();
    printentry::Job printJob() const;

    QString m_filter;
    QRadioButton* m_categoryMode;
    QRadioButton* m_locationMode;
    QComboBox* m_sort;
    QRadioButton* m_ascending;
    QRadioButton* m_descending;
    QCheckBox* m_showStock;
    QCheckBox* m_summing;
    QTreeWidget* m_categoryTree;
    QTreeWidget* m_locationTree;
    QDockWidget* m_stockDock;
    QLabel* m_stockName;
    QTableWidget* m_stockGrid;
    QLabel* m_stockTotal;
};
