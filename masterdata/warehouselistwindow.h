#pragma once
#include "listwindow.h"

// The warehouse list: added, changed and deleted through its dialog, found, refreshed; also the warehouse picker of
// the documents and of the storage-location window. A transfer sets the property "pickSide" ("1" issuing, "2"
// receiving warehouse) before it opens the picker.
class TForm_ckzl : public MasterListWindow {
    Q_OBJECT
public:
    explicit TForm_ckzl(QWidget* parent = nullptr);

    QList<PickTarget> pickTargets() const override;

public slots:
    void FormShow() override;
    void ToolButton1Click();  // 添加
    void ToolButton2Click();  // 修改
    void ToolButton3Click();  // 删除
    void ToolButton14Click(); // 货位
    void ToolButton12Click(); // 查询
    void ToolButton13Click(); // 刷新

protected:
    QString nameField() const override { return QStringLiteral("ckmc"); }
    QStringList menuOnlyTools() const override { return {"ToolButton2", "ToolButton3"}; }
    void showEvent(QShowEvent* event) override;
};
