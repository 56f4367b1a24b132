/*
 * Declares the about window, whose title label FormShow refreshes and title() hands out for
 * reading.
 */
#pragma once
#include "modulewindow.h"

class QLabel;

namespace zelmar {

// 版本信息: the about box.
class Tform_bqxx : public widgets::FormWindow {
    Q_OBJECT
public:
    explicit Tform_bqxx(QWidget* parent = nullptr);
    QLabel* title() const { return m_title; }

public slots:
    void FormShow() override;

private:
    QLabel* m_title;
};

} // namespace zelmar
