#pragma once
#include "widgets/treeeditor.h"

class CategoryService;
class QLineEdit;

// The goods categories: the three-level tree on the left, a category added, renamed and moved, or deleted with
// everything below it; also the goods dialog's category picker (caption "货品资料--选择货品类别").
class Tform_hplb : public widgets::TreeEditorWindow {
    Q_OBJECT
public:
    explicit Tform_hplb(QWidget* parent = nullptr);

    static QString pickerCaption() { return QStringLiteral("货品资料--选择货品类别"); }

    QString lastClicked() const { return m_lastClicked; }

public slots:
    void FormShow() override;
    void TreeView1Click(QTreeWidgetItem* item);
    void TreeView1DblClick(QTreeWidgetItem* item);
    void BitBtn1Click(); // 添加
    void BitBtn2Click(); // 保存
    void BitBtn3Click(); // 取消
    void BitBtn4Click(); // 删除
    void BitBtn5Click(); // 修改
    void BitBtn7Click(); // 选中
    void ActhplbtreeExecute();

protected:
    void showEvent(QShowEvent* event) override;
    QWidget* leave() override;

private:
    CategoryService service() const;
    // Opened by the goods dialog, a write asks for the menu command's right first.
    bool writeAllowed();
    void startAdding();
    void loadNode(QTreeWidgetItem* item);

    QLineEdit* m_edit1;
    QLineEdit* m_parent;
    QLineEdit* m_edit2;
    QLineEdit* m_edit3;
    QString m_lastClicked; // kept from one opening to the next
};
