#pragma once
#include "widgets/formwindow.h"
#include "widgets/treeeditor.h"

class CategoryService;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

// The goods categories: the three-level tree on the left, a category added, renamed and moved, or deleted with
// everything below it; also the goods dialog's category picker (caption "货品资料--选择货品类别").
class Tform_hplb : public widgets::FormWindow {
    Q_OBJECT
public:
    explicit Tform_hplb(QWidget* parent = nullptr);

    static QString pickerCaption() { return QStringLiteral("货品资料--选择货品类别"); }

    QTreeWidget* tree() const { return m_tree; }
    QString lastClicked() const { return m_lastClicked; }
    bool isChanging() const { return m_changing; }
    // The node of that text (the first one found), nullptr when the tree has none.
    QTreeWidgetItem* findNode(const QString& text) const;

public slots:
    void FormShow() override;
    void TreeView1Click(QTreeWidgetItem* item);
    void TreeView1DblClick(QTreeWidgetItem* item);
    void BitBtn1Click(); // 添加
    void BitBtn2Click(); // 保存
    void BitBtn3Click(); // 取消
    void BitBtn4Click(); // 删除
    void BitBtn5Click(); // 修改
    void BitBtn6Click(); // 退出
    void BitBtn7Click(); // 选中
    void ActhplbtreeExecute();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    CategoryService service() const;
    // Opened by the goods dialog, a write asks for the menu command's right first.
    bool writeAllowed();
    void startAdding();
    void loadNode(QTreeWidgetItem* item);

    QTreeWidget* m_tree;
    QLineEdit* m_edit1;
    QLineEdit* m_parent;
    QLineEdit* m_edit2;
    QLineEdit* m_edit3;
    widgets::EditButtons m_buttons;
    QPushButton* m_pick;
    bool m_changing = false;
    QString m_lastClicked; // kept from one opening to the next
};
