/*
 * Maps a form class name to a new instance of one of three warehouse-related windows; any other
 * name gives nullptr.
 */
#include "forms.h"

#include "warehousedialog.h"
#include "warehouselistwindow.h"
#include "finddialog.h"

QObject* createWarehouseForm(const QString& className) {
    if (className == QLatin1String("TForm_ckzl"))
        return new TForm_ckzl;
    if (className == QLatin1String("Tform_bcck"))
        return new Tform_bcck;
    if (className == QLatin1String("Tform_gyscx"))
        return new Tform_gyscx;
    return nullptr;
}
