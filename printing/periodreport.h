#pragma once
#include "queries/documentkinds.h"
#include "queries/querycriteria.h"

#include "widgets/formwindow.h"

#include <QDate>
#include <QSqlDatabase>

class QButtonGroup;
class QDateEdit;
class QRadioButton;
class QToolButton;
class QPushButton;

namespace queries {
class HeaderQueryWindow;
class LineQueryWindow;
} // namespace queries

// The documents of one kind for a day or a range of days, as headers or as lines, by audit state: the selection
// the daily and period reports hand to the query window of that kind and style.
class PeriodReport {
public:
    struct Choice {
        queries::Member kind = queries::Member::GoodsIn; // goods in, goods out, transfer or loss
        bool lines = true;                               // 单据明细; false: 单据 (headers)
        queries::AuditFilter state = queries::AuditFilter::All;
        QDate from, to; // the daily report gives its day twice
    };
    explicit PeriodReport(const Choice& choice) : m_c(choice) {}

    QString table() const;        // 入库信息详表 / 入库信息表 ...
    QString dataset() const;      // ADOhprk / ADOrkcx ...
    QString windowClass() const;  // Tform_rkcx_qb / Tform_rkcx ...
    QString totalColumn() const;  // je / hjje
    queries::Bound where() const; // " WHERE 1=1 AND rdrq>=? AND rdrq<=? [AND shbz=?]"
    queries::Bound statement() const;
    // The amount total of the selection as a plain number, "0" when nothing matches. Throws sql::Error.
    QString total(const QSqlDatabase& db) const;

private:
    Choice m_c;
};

// Tform_rbb and Tform_wbb: kind, style, state, a day or a range, and the print command; 打印&P writes the period,
// loads the query window's dataset (and its total for 报表设置) and runs that window's 标准报表 or 报表设置.
class PeriodReportWindow : public widgets::FormWindow {
    Q_OBJECT
public:
    PeriodReportWindow(bool daily, QWidget* parent = nullptr);

    bool daily() const { return m_daily; }
    PeriodReport::Choice choice() const;
    void setKind(queries::Member kind);
    void setLines(bool lines);
    void setState(queries::AuditFilter state);
    void setStandard(bool standard); // 标准报表; false: 报表设置
    bool standard() const;
    void setDates(const QDate& from, const QDate& to); // the daily report takes `from`
    QDate fromDate() const;
    QDate toDate() const;

public slots:
    void SpeedButton1Click(); // 打印
    void BitBtn1Click();      // 退出
    void ActrkExecute();
    void ActckExecute();
    void ActtkExecute();
    void ActshExecute();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void runKind(queries::Member kind);
    bool m_daily;
    bool m_failed = false; // a failing statement ends the print run
    QButtonGroup* m_kinds = nullptr;
    QRadioButton* m_headers = nullptr;
    QRadioButton* m_lines = nullptr;
    QRadioButton* m_all = nullptr;
    QRadioButton* m_unaudited = nullptr;
    QRadioButton* m_audited = nullptr;
    QButtonGroup* m_commands = nullptr;
    QDateEdit* m_from = nullptr;
    QDateEdit* m_to = nullptr;
};
