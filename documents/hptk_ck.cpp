/*
 * Return-out window, built from returnOutSide(). Its stock check refuses a line whose goods the
 * chosen warehouse holds no record of.
 */
#include "hptk_ck.h"

#include <QComboBox>

Tform_hptk_ck::Tform_hptk_ck(QWidget* parent) : ReturnWindow(documents::returnOutSide(), parent) {
    setObjectName(QStringLiteral("form_hptk_ck"));
    setWindowTitle(QStringLiteral("退货出库单录入"));
    build();
}

void Tform_hptk_ck::ActbdExecute() {
    // If the warehouse has the goods, the line stands and nothing is said.
    if (presentInStock())
        return;
    refuseLine(QStringLiteral("仓库【%1】中,没有货品【%2】的信息！")
                   .arg(m_warehouse->currentText(), grid()->text(grid()->currentLine(), documents::cell::Name)));
}
