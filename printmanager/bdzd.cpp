/*
 * Constructs the designer's two dialogs, which set only their object names and titles.
 */
#include "bdzd.h"

namespace qxprinter {

Tform_bdzd::Tform_bdzd(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("form_bdzd"));
    setWindowTitle(QStringLiteral("标题"));
}

Tform_crlbt::Tform_crlbt(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("form_crlbt"));
    setWindowTitle(QStringLiteral("请插入标题"));
}

} // namespace qxprinter
