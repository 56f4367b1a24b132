#pragma once
#include "modulewindow.h"

#include "widgets/treeeditor.h"

class QLineEdit;
class QPushButton;
class QTreeWidget;

namespace zelmar {

// 商品类别: the category tree of the server set; opened by the model editor as its category chooser.
class Tform_hplb : public widgets::FormWindow {
    Q_OBJECT
public:
    explicit Tform_hplb(QWidget* parent = nullptr);
    // Opens as the editor's chooser ("类别资料--选择类别") with 选中 enabled.
    void openAsChooser(QWidget* editor);
    QTreeWidget* tree() const { return m_tree; }
    // Selects the node of that name (tests and the editor).
    bool selectNode(const QString& name);

public slots:
    void FormShow() override;
    void TreeView1Click();
    void TreeView1DblClick();
    void BitBtn1Click();
    void BitBtn2Click();
    void BitBtn3Click();
    void BitBtn4Click();
    void BitBtn5Click();
    void BitBtn7Click();

signals:
    void chosen(const QString& category);

private:
    void idle();
    void editing(bool modify);
    QTreeWidget* m_tree;
    QLineEdit *m_name, *m_parent;
    widgets::EditButtons m_buttons;
    QPushButton* m_pick;
    QString m_current;   // Edit3: the last clicked node's text
    QString m_modifying; // Edit2
    bool m_modifyMode = false;
};

} // namespace zelmar
