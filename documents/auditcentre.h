#pragma once
#include "auditservice.h"

#include "widgets/formwindow.h"

#include <QHash>
#include <QSet>

class QComboBox;
class QIdentityProxyModel;
class QLabel;
class QLineEdit;
class QRadioButton;
class QTabWidget;
class QTableView;
class DatasetColumns;

namespace documents {
class AuditListModel;
}

// The audit centre: lists the unaudited documents by kind, posts one, a marked batch or all listed, voids one,
// opens one for a change in its entry window, and on its second page un-audits a posted document.
class Tform_shzx : public widgets::FormWindow {
    Q_OBJECT
public:
    explicit Tform_shzx(QWidget* parent = nullptr);

    QTableView* list() const { return m_grid; }
    // The rows of the list as shown: number and kind.
    QList<documents::QueueEntry> shownRows() const;
    void setCurrentRow(int row);

    // Posts one queued document through its kind and refreshes the list as the kind's posting says; the
    // kind's own notice is shown here. Refused and not-pending results are for the caller to tell.
    documents::PostResult postDocument(const documents::QueueEntry& entry, bool refreshAfter = true);

public slots:
    void RadioButton1Click() { showChoice(1); }
    void RadioButton2Click() { showChoice(2); }
    void RadioButton3Click() { showChoice(3); }
    void RadioButton4Click() { showChoice(4); }
    void RadioButton5Click() { showChoice(5); }
    void RadioButton6Click() { showChoice(6); }
    void RadioButton7Click() { showChoice(7); }
    void RadioButton8Click() { showChoice(8); }
    void RadioButton9Click() { showChoice(9); }
    void ToolButton1Click();  // 修改
    void ToolButton2Click();  // 过帐
    void ToolButton3Click();  // 批量过帐
    void ToolButton5Click();  // 全部过帐
    void ToolButton7Click();  // 作废
    void ToolButton8Click();  // 刷新
    void ToolButton11Click(); // 退出
    void N1Click();
    void N2Click();
    void BitBtn3Click();
    void BitBtn4Click(); // 开始反审核

signals:
    // The list was run again for a choice ("全部单据", "出库单据" ...).
    void listRefreshed(const QString& choice);

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void showChoice(int button);
    void markCurrent(bool inBatch);
    void runList(const QString& statement, const QVariantList& values);
    std::optional<documents::QueueEntry> currentEntry() const;
    void refreshAfterPosting(const documents::DocumentKind& kind, const QString& number);
    // Posts a worklist in batch transactions; refusals and failures are told and the work goes on. False when a
    // busy or lost database stopped it (the clerk has been told how many were posted).
    bool postWorklist(const QList<documents::QueueEntry>& worklist, bool batchOnly);
    void showStockRefusal(const QString& text);
    documents::AuditService service() const;
    bool checksStock() const;

    QTabWidget* m_pages = nullptr;
    QList<QRadioButton*> m_radios; // RadioButton1 … RadioButton9
    QTableView* m_grid = nullptr;
    DatasetColumns* m_columns = nullptr;
    documents::AuditListModel* m_model = nullptr;
    QLabel* m_hint = nullptr;      // status panel 0
    QLabel* m_count = nullptr;     // status panel 1
    QComboBox* m_type = nullptr;   // ComboBox1
    QLineEdit* m_number = nullptr; // Edit1
};
