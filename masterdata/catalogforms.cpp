#include "forms.h"

#include "unitconversionwindow.h"
#include "categorywindow.h"
#include "locationwindow.h"
#include "unitwindow.h"

// Makes one of four catalog windows by class name; any other name gives nullptr, so a caller can
// try another maker.
QObject* createCatalogForm(const QString& className) {
    if (className == QLatin1String("Tform_hplb"))
        return new Tform_hplb;
    if (className == QLatin1String("Tform_hwzl"))
        return new Tform_hwzl;
    if (className == QLatin1String("Tform_jldw"))
        return new Tform_jldw;
    if (className == QLatin1String("Tform_dwzh"))
        return new Tform_dwzh;
    return nullptr;
}
