#pragma once
#include "widgets/treeeditor.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QToolButton;

// The storage locations of every warehouse: the location tree on the left, a location added, changed and deleted on
// the right; also the goods dialog's location picker (caption "货品资料--选择货位"). Opened from the menu, the
// tick of 货位资料 says so; opened by the warehouse list, the list waits.
class Tform_hwzl : public widgets::TreeEditorWindow {
    Q_OBJECT
public:
    explicit Tform_hwzl(QWidget* parent = nullptr);

    static QString pickerCaption() { return QStringLiteral("货品资料--选择货位"); }
    static QString warehousePickerCaption() { return QStringLiteral("仓库资料【增加货位】"); }

public slots:
    void FormShow() override;
    void TreeView1Click(QTreeWidgetItem* item);
    void SpeedButton1Click(); // 查看选择仓库
    void BitBtn1Click();      // 添加
    void BitBtn2Click();      // 保存
    void BitBtn3Click();      // 取消
    void BitBtn4Click();      // 删除
    void BitBtn5Click();      // 修改
    void BitBtn7Click();      // 选中
    void ActhwtreeExecute();

protected:
    QWidget* leave() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Not opened from the menu, a write asks for the menu command's right first.
    bool writeAllowed();
    void clearLocation();

    QLabel* m_code;
    QLabel* m_number;
    QComboBox* m_warehouse;
    QToolButton* m_chooseWarehouse;
    QLineEdit* m_name;
    QLineEdit* m_description;
    QPlainTextEdit* m_remark;
};
