#pragma once
#include "documentkind.h"

#include "masterdata/masterfind.h"
#include "shell/kwindow.h"

#include <QSqlDatabase>
#include <optional>

class DatasetColumns;
class QLabel;
class QLineEdit;
class QTableView;

namespace documents {

// A search of the return lines: the column and comparison taken from fixed lists, the value bound.
struct ReturnLineFilter {
    QString where; // "bm=?" or "bm LIKE ? ESCAPE '\'"
    QString value;
};

struct ReturnLineTotals {
    int count = 0;
    double amount = 0;
    QString status; // "n条记录,合计总金额x元", or "0条记录,合计总金额0元。" when nothing matched
};

// The line lists' search over the return-in or return-out lines.
class ReturnLines {
public:
    // The field captions offered by the find dialog, in order.
    static QStringList fieldCaptions(Kind kind);
    // The filter of a request; nothing for a field caption outside the list. "=" compares equal, anything else is
    // `like` on the value taken literally.
    static std::optional<ReturnLineFilter> filter(Kind kind, const FindRequest& request);
    static ReturnLineTotals totals(const QSqlDatabase& db, Kind kind, const ReturnLineFilter& filter);
    static QString listStatement(Kind kind, const ReturnLineFilter& filter);
    static QString findCaption(Kind kind);
};

// A line list of the returns: every line of the kind, narrowed by 查询 through the shared find dialog.
class ReturnLineList : public KWindow {
    Q_OBJECT
public:
    ReturnLineList(Kind kind, const QString& dataset, QWidget* parent = nullptr);
    QTableView* grid() const { return m_grid; }
    QString status() const;

public slots:
    void ToolButton1Click(); // 查询
    void ToolButton2Click(); // 退出
    // The search the find dialog runs; true closes the dialog.
    bool Actfind1Execute(const FindRequest& request);

protected:
    void showEvent(QShowEvent* event) override;

private:
    Kind m_kind;
    QString m_dataset;
    DatasetColumns* m_columns;
    QTableView* m_grid;
    QLineEdit* m_total; // Edit1, hidden
    QLabel* m_panel1;
};

} // namespace documents

class Tform_thrk_cx_qb : public documents::ReturnLineList {
    Q_OBJECT
public:
    explicit Tform_thrk_cx_qb(QWidget* parent = nullptr);
};

class Tform_thckcx_qb : public documents::ReturnLineList {
    Q_OBJECT
public:
    explicit Tform_thckcx_qb(QWidget* parent = nullptr);
};
