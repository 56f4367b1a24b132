/*
 * Builds the return window of lent goods on the give-back side, searching goods by name, sized to
 * fit its contents and centred on screen.
 */
#include "lentreturnwindow.h"

#include "widgets/windowplacement.h"

Tform_hphr::Tform_hphr(QWidget* parent) : LendingWindow(documents::giveBackSide(), parent) {
    setObjectName(QStringLiteral("form_hphr"));
    setWindowTitle(QStringLiteral("还货单录入"));
    build();
    lines()->setSearchMethod(documents::SearchMethod::Name);
    setFixedSize(size().expandedTo(sizeHint()));
    widgets::placeOnScreen(this, widgets::Placement::Centred);
}
