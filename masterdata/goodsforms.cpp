/*
 * Makes the goods list or the goods dialog for its class name; any other name gives nullptr.
 */
#include "forms.h"

#include "goodsdialog.h"
#include "goodslistwindow.h"

QObject* createGoodsForm(const QString& className) {
    if (className == QLatin1String("Tform_hpzl"))
        return new Tform_hpzl;
    if (className == QLatin1String("Tform_bchp"))
        return new Tform_bchp;
    return nullptr;
}
