#pragma once
#include "listwindow.h"

#include "partnerservice.h"
#include "shell/printentry.h"

#include <optional>

class QIdentityProxyModel;

// The partner list: suppliers or customers by the main window's tick, added, changed, viewed and deleted through
// the partner dialog, found and printed; also the partner picker of the documents.
class Tform_gyszl : public MasterListWindow {
    Q_OBJECT
public:
    explicit Tform_gyszl(QWidget* parent = nullptr);
    ~Tform_gyszl() override;

    QList<PickTarget> pickTargets() const override;
    // The ticked kind; none before anything ticked one.
    static std::optional<PartnerKind> tickedKind();
    // Opened by the 供应商资料 or 客户资料 command (not as a picker).
    bool menuMode() const;
    // The right of the current row's kind (the ticked kind when there is no row).
    QString rowRightKey() const;

    // The first three column titles: "供应商", "客户" or "单位" followed by 简称, 编号, 全称.
    void setTitles(const QString& stem);
    QString columnTitle(int column) const;
    // The goods-in and goods-out openers' side: both kinds listed under the "单位" titles.
    void openForDocument(QWidget* caller, const QString& caption);

public slots:
    void FormShow() override;
    void ToolButton1Click();  // 添加
    void ToolButton2Click();  // 修改
    void ToolButton3Click();  // 删除
    void ToolButton9Click();  // 详情
    void ToolButton12Click(); // 查询
    void ToolButton13Click(); // 刷新
    void ToolButton10Click(); // 打印 itself: how to print
    void PopupMenu1Popup();   // the print menu opens
    void N1Click();           // 标准报表
    void N2Click();           // 报表设置

protected:
    QString nameField() const override { return QStringLiteral("dwjc"); }
    void pickWithoutTarget() override;
    void showEvent(QShowEvent* event) override;

private:
    printentry::Job printJob() const;
    QIdentityProxyModel* m_titles;
    QStringList m_titleTexts;
};
