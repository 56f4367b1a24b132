#pragma once
#include "modulewindow.h"

class QLineEdit;

namespace zelmar {

// 系统配置: the row count of the line grids.
class Tform_bghs : public widgets::FormWindow {
    Q_OBJECT
public:
    explicit Tform_bghs(QWidget* parent = nullptr);
    QLineEdit* edit() const { return m_rows; }

public slots:
    void FormShow() override;
    void BitBtn1Click();

private:
    QLineEdit* m_rows;
};

} // namespace zelmar
