#pragma once
#include "widgets/formwindow.h"

class QLabel;

// The version window: the application title and the build date.
class Tform_bqxx : public widgets::FormWindow {
    Q_OBJECT
public:
    explicit Tform_bqxx(QWidget* parent = nullptr);

public slots:
    void BitBtn1Click(); // 确定&O

protected:
    void showEvent(QShowEvent* event) override;

private:
    QLabel* m_title;
};
