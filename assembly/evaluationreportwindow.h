#pragma once
#include "widgets/formwindow.h"

class QLabel;
class QLineEdit;
class QTableWidget;

namespace zelmar {

// 组装评估报表 / 拆卸评估报表: the rows of the last evaluation, all, short or sufficient.
class Tform_pgxxb : public widgets::FormWindow {
    Q_OBJECT
public:
    explicit Tform_pgxxb(QWidget* parent = nullptr);
    // Shown modal, over every window, for the document just evaluated.
    void openFor(const QString& caption, const QString& nameLabel, const QString& quantityLabel, const QString& name,
                 const QString& quantity, const QString& warehouse);
    QTableWidget* grid() const { return m_grid; }
    QString totals() const;

public slots:
    void ActqbExecute();
    void ActlitExecute();
    void ActbigExecute();

private:
    void list(int filter);
    QTableWidget* m_grid;
    QLabel *m_label1, *m_label2, *m_status;
    QLineEdit *m_edit1, *m_edit2, *m_edit3;
};

} // namespace zelmar
