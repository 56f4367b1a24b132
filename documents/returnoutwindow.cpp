/*
 * Builds the return-out entry window on its configuration; when the login's setting demands a
 * stock check, a picked goods must have a stock row.
 */
#include "returnoutwindow.h"

#include "documents/stockposting.h"
#include "shell/loginstate.h"

Tform_hptk_ck::Tform_hptk_ck(QWidget* parent) : ReturnWindow(documents::returnOutSide(), parent) {
    setObjectName(QStringLiteral("form_hptk_ck"));
    setWindowTitle(QStringLiteral("退货出库单录入"));
    build();
}

void Tform_hptk_ck::ActbdExecute() {
    if (documents::stockCheckRequired(LoginState::instance().fkc()))
        requireStockRow();
}
