#pragma once
#include "modulewindow.h"
#include "settransfer.h"

#include <QList>

class QLineEdit;
class QPushButton;
class QTableWidget;

namespace zelmar {

// 帐套转换: moves the module's rows from one set name to another.
class Tform_ztzh : public widgets::FormWindow {
    Q_OBJECT
public:
    explicit Tform_ztzh(QWidget* parent = nullptr);
    QTableWidget* grid() const { return m_grid; }
    QLineEdit* source() const { return m_from; }
    QLineEdit* target() const { return m_to; }

public slots:
    void FormShow() override;
    void BitBtn7Click();
    void BitBtn8Click();
    void BitBtn1Click();

private:
    QString currentName() const;
    QTableWidget* m_grid;
    QLineEdit *m_from, *m_to;
    QPushButton* m_convert;
    QList<TransferListRow> m_rows;
    QString m_fromServer; // the server of the set chosen to transfer from
};

} // namespace zelmar
