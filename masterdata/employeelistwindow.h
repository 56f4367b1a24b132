#pragma once
#include "listwindow.h"

// The employee list: employees added, changed, viewed and deleted through the employee dialog, found and printed;
// also the handler picker of the documents. The menu command 员工资料 reads the rows and sets the buttons (the list
// has no show handler of its own).
class Tform_ygzl : public MasterListWindow {
    Q_OBJECT
public:
    explicit Tform_ygzl(QWidget* parent = nullptr);

    QList<PickTarget> pickTargets() const override;
    // The report project the print runs: KORVEX.rav of the program folder.
    static QString reportProject();

public slots:
    void ToolButton1Click();  // 添加
    void ToolButton2Click();  // 修改
    void ToolButton3Click();  // 删除
    void ToolButton9Click();  // 详情
    void ToolButton12Click(); // 查询
    void ToolButton13Click(); // 刷新
    void ToolButton10Click(); // 打印

protected:
    QString nameField() const override { return QStringLiteral("ygmc"); }
    void pickWithoutTarget() override;
};
