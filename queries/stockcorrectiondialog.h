#pragma once
#include "stockcorrection.h"

#include "widgets/formwindow.h"

class QLineEdit;
class QPushButton;
class QSqlRecord;

// The stock window's dialog: 成本均价修改 (a new average cost, logged) or 库存量校正 (quantity and cost).
class Tform_pjdjxg : public widgets::FormWindow {
    Q_OBJECT
public:
    explicit Tform_pjdjxg(QWidget* parent = nullptr);

    // Fills the dialog from a listed stock row, shows it in the mode's caption and disables `opener` until it closes.
    void openFor(queries::StockCorrection::Mode mode, const QSqlRecord& row, QWidget* opener);
    queries::StockCorrection::Mode mode() const;

public slots:
    void BitBtn1Click(); // 确定&S
    void BitBtn2Click(); // 退出&X

signals:
    void saved(); // a change was written: the stock list shows it again

private:
    queries::StockRowRef m_row;
    QLineEdit* m_code;
    QLineEdit* m_name;
    QLineEdit* m_warehouse;
    QLineEdit* m_quantity;
    QLineEdit* m_cost;
    QPushButton* m_ok;
};
