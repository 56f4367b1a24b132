#pragma once
#include "employeeservice.h"

#include "widgets/formwindow.h"

class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStandardItemModel;
class QTableView;

// The employee-category editor, opened by the menu command 员工类别 or by the employee dialog ("员工类别详情").
// A row added or put into edit stays pending (in the grid and the two fields) until 保存 writes it after its checks;
// 取消 and closing discard it.
class Tform_yglb : public widgets::FormWindow {
    Q_OBJECT
public:
    enum class Mode { Browsing, Adding, Modifying };

    explicit Tform_yglb(QWidget* parent = nullptr);

    // The employee dialog's side: captioned "员工类别详情", the dialog disabled until the editor closes.
    void openFromDialog(QWidget* dialog);
    Mode mode() const { return m_mode; }
    QStandardItemModel* rows() const { return m_model; }
    int currentRow() const;
    void setCurrentRow(int row);

public slots:
    void BitBtn1Click(); // 添加
    void BitBtn2Click(); // 修改
    void BitBtn3Click(); // 保存
    void BitBtn5Click(); // 删除
    void BitBtn6Click(); // 取消
    void BitBtn4Click(); // 退出

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    bool fromDialog() const;
    // Outside the menu command a write asks for the right of 员工类别 first.
    bool writeGranted();
    void reload();
    void setBrowsing();
    void setEditing(Mode mode, int row);
    void showRow(int row);
    void rowEdited();
    void syncData();

    QStandardItemModel* m_model;
    QTableView* m_grid;
    QLineEdit* m_name;
    QPlainTextEdit* m_remark;
    QPushButton* m_add;
    QPushButton* m_modify;
    QPushButton* m_save;
    QPushButton* m_delete;
    QPushButton* m_cancel;
    Mode m_mode = Mode::Browsing;
    int m_pendingRow = -1;
    bool m_syncing = false;
};
