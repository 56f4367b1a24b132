#pragma once
#include <QWidget>

namespace qxprinter {

// 表格显示界面设置: the table-header designer (created at start, hidden).
class Tform_bgsz : public QWidget {
    Q_OBJECT
public:
    explicit Tform_bgsz(QWidget* parent = nullptr);
};

} // namespace qxprinter
