#include "lentreturnwindow.h"

#include <QRadioButton>

Tform_hphr::Tform_hphr(QWidget* parent) : LendingWindow(documents::giveBackSide(), parent) {
    setObjectName(QStringLiteral("form_hphr"));
    setWindowTitle(QStringLiteral("还货单录入"));
    build();
    m_byName->setChecked(true);
    setFixedSize(size().expandedTo(sizeHint()));
}
