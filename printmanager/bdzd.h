#pragma once
#include <QDialog>

namespace qxprinter {

// 标题: the header field picker of the designer.
class Tform_bdzd : public QDialog {
    Q_OBJECT
public:
    explicit Tform_bdzd(QWidget* parent = nullptr);
};

// 请插入标题: the title input of the designer.
class Tform_crlbt : public QDialog {
    Q_OBJECT
public:
    explicit Tform_crlbt(QWidget* parent = nullptr);
};

} // namespace qxprinter
