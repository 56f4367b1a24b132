/*
 * Constructs the table-header designer as a top-level window of 760 by 520, with its object name
 * and title.
 */
#include "bgsz.h"

namespace qxprinter {

Tform_bgsz::Tform_bgsz(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("form_bgsz"));
    setWindowTitle(QStringLiteral("表格显示界面设置"));
    resize(760, 520);
}

} // namespace qxprinter
