#pragma once
#include "documentkinds.h"
#include "querywindow.h"

#include "masterdata/masterfind.h"

class QLineEdit;
class QPlainTextEdit;

namespace queries {

class HeaderQueryWindow;

// The line query of one document kind: the lines matching its header window's criteria and goods code, narrowed
// by the find dialog, refreshed to all lines; single lines are deleted (the header's totals follow) and a line's
// remark is shown. The members only hand over their descriptor.
class LineQueryWindow : public QueryWindow {
    Q_OBJECT
public:
    explicit LineQueryWindow(const LineQuery& descriptor, QWidget* parent = nullptr);
    const LineQuery& descriptor() const { return m_d; }
    HeaderQueryWindow* headerWindow() const;

    // The sums of this window's last count, plain numbers: the amount total (Edit1), or the stocktake's three.
    QStringList totals() const { return m_totals; }
    QString amountTotal() const;
    void setAmountTotal(const QString& value);
    // The find of the find dialog; true closes the dialog. A caption naming no field throws sql::Error.
    bool find(const FindRequest& request);
    bool remarkShown() const;
    QString remark() const;

public slots:
    void Actrkcx_qbExecute(); // criteria query
    void Actfind1Execute();   // the find, reading the find dialog
    void ToolButton12Click(); // 查询: the find dialog
    void ToolButton13Click(); // 刷新
    void ToolButton3Click();  // 删除 a line
    void PopupMenurkcx_qbPopup();
    void N3Click(); // 显示此条备注内容
    void DBGrid1DblClick();
    void SpeedButton1Click();

protected:
    void showEvent(QShowEvent* event) override;
    void printMenuOpened() override { PopupMenurkcx_qbPopup(); }
    PrintJob printJob() const override; // with the sums of the last count

private:
    Totals countAndList(const QStringList& sums, const QString& status, const Bound& condition);
    QStringList rowTools() const;

    const LineQuery& m_d;
    QLineEdit* m_edit1 = nullptr;
    QWidget* m_remarkPanel = nullptr;
    QPlainTextEdit* m_memo = nullptr;
    QStringList m_totals;
};

} // namespace queries

class Tform_rkcx_qb : public queries::LineQueryWindow {
    Q_OBJECT
public:
    explicit Tform_rkcx_qb(QWidget* parent = nullptr);
};
class Tform_ckcx_qb : public queries::LineQueryWindow {
    Q_OBJECT
public:
    explicit Tform_ckcx_qb(QWidget* parent = nullptr);
};
class Tform_tkcx_qb : public queries::LineQueryWindow {
    Q_OBJECT
public:
    explicit Tform_tkcx_qb(QWidget* parent = nullptr);
};
class Tform_shcx_qb : public queries::LineQueryWindow {
    Q_OBJECT
public:
    explicit Tform_shcx_qb(QWidget* parent = nullptr);
};
class Tform_pdcx_qb : public queries::LineQueryWindow {
    Q_OBJECT
public:
    explicit Tform_pdcx_qb(QWidget* parent = nullptr);
};
