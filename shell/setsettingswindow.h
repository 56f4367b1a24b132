#pragma once
#include "widgets/formwindow.h"

class QCheckBox;
class QComboBox;
class QRadioButton;
class QTabWidget;

// The account set's settings (posting default, search method, decimals, negative stock) and the purge of tables.
class Tform_system : public widgets::FormWindow {
    Q_OBJECT
public:
    explicit Tform_system(QWidget* parent = nullptr);

public slots:
    void FormShow() override;
    void BitBtn1Click(); // 确定&S: page 系统参数设置
    void BitBtn3Click(); // 删除&D: page 整理数据库
    void BitBtn5Click(); // 确定&O: page 帐套参数设定
    void exitClick();    // 退出&X of any page

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    QTabWidget* m_pages = nullptr;
    QRadioButton* m_afterAudit = nullptr; // 审核后过帐
    QRadioButton* m_direct = nullptr;     // 直接过帐
    QCheckBox* m_mayChoose = nullptr;     // 允许设定过帐权限
    QRadioButton* m_byName = nullptr;
    QRadioButton* m_byPinyin = nullptr;
    QRadioButton* m_byCode = nullptr;
    QComboBox* m_purge = nullptr;
    QRadioButton* m_average = nullptr; // 加权平均法
    QRadioButton* m_fifo = nullptr;    // 先进先出法
    QComboBox* m_decimals = nullptr;
    QCheckBox* m_negative = nullptr; // 允许负库存出库
};
