/*
 * Adds a row of two choices, all documents and goods-in documents, to the audit centre's
 * placeholder window; "all" starts checked.
 */
#include "shzxplaceholder.h"

#include <QBoxLayout>
#include <QRadioButton>

AuditCentrePlaceholder::AuditCentrePlaceholder()
    : PlaceholderWindow(QStringLiteral("Tform_shzx"), QStringLiteral("单据审核中心")) {
    auto* choices = new QHBoxLayout;
    auto* all = new QRadioButton(QStringLiteral("全部单据"), this);
    all->setObjectName(QStringLiteral("RadioButton1"));
    all->setChecked(true);
    auto* goodsIn = new QRadioButton(QStringLiteral("入库单据"), this);
    goodsIn->setObjectName(QStringLiteral("RadioButton2"));
    choices->addWidget(all);
    choices->addWidget(goodsIn);
    choices->addStretch();
    // The row goes in at index 1 of the base's box layout. If that layout is not a box layout, the
    // buttons are made but never placed.
    if (auto* box = qobject_cast<QBoxLayout*>(layout()))
        box->insertLayout(1, choices);
    connect(all, &QRadioButton::clicked, this, &AuditCentrePlaceholder::RadioButton1Click);
    connect(goodsIn, &QRadioButton::clicked, this, &AuditCentrePlaceholder::RadioButton2Click);
}
