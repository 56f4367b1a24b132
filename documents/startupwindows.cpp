/*
 * Turns a class name from the start-up list into a new window from the documents folder. It
 * returns nullptr when the name is not one of these, so the caller can look for the class
 * elsewhere.
 */
#include "startupwindows.h"

#include "auditcentre.h"
#include "goodsinwindow.h"
#include "goodsoutwindow.h"
#include "initialstockwindow.h"
#include "lendingwindow.h"
#include "lentreturnwindow.h"
#include "losswindow.h"
#include "returninwindow.h"
#include "returnlinelist.h"
#include "returnoutwindow.h"
#include "stocktakewindow.h"
#include "transferwindow.h"

// The name is compared in turn against each listed class, exactly and case-sensitively. The window
// is created with new and no parent, so the caller owns it.
QObject* createDocumentsWindow(const QString& className) {
    if (className == QLatin1String("Tform_hprk"))
        return new Tform_hprk;
    if (className == QLatin1String("Tform_hpsh"))
        return new Tform_hpsh;
    if (className == QLatin1String("Tform_hpjc"))
        return new Tform_hpjc;
    if (className == QLatin1String("Tform_hphr"))
        return new Tform_hphr;
    if (className == QLatin1String("Tform_hptk_rk"))
        return new Tform_hptk_rk;
    if (className == QLatin1String("Tform_hptk_ck"))
        return new Tform_hptk_ck;
    if (className == QLatin1String("Tform_thrk_cx_qb"))
        return new Tform_thrk_cx_qb;
    if (className == QLatin1String("Tform_thckcx_qb"))
        return new Tform_thckcx_qb;
    if (className == QLatin1String("Tform_hpck"))
        return new Tform_hpck;
    if (className == QLatin1String("Tform_hptk"))
        return new Tform_hptk;
    if (className == QLatin1String("Tform_csrk"))
        return new Tform_csrk;
    if (className == QLatin1String("Tform_pddj"))
        return new Tform_pddj;
    if (className == QLatin1String("Tform_shzx"))
        return new Tform_shzx;
    // Any other name gives nullptr, including an empty string or a name spelled in a different
    // case.
    return nullptr;
}
