/*
 * Creates a new instance of the form class named by className, covering the six forms whose
 * headers are included here.
 */
#include "forms.h"

#include "partnerdialog.h"
#include "employeedialog.h"
#include "doctypewindow.h"
#include "partnerlistwindow.h"
#include "employeecategorywindow.h"
#include "employeelistwindow.h"

QObject* createPartnerForm(const QString& className) {
    if (className == QLatin1String("Tform_gyszl"))
        return new Tform_gyszl;
    if (className == QLatin1String("Tform_bcdw"))
        return new Tform_bcdw;
    if (className == QLatin1String("Tform_ygzl"))
        return new Tform_ygzl;
    if (className == QLatin1String("Tform_bcyg"))
        return new Tform_bcyg;
    if (className == QLatin1String("Tform_yglb"))
        return new Tform_yglb;
    if (className == QLatin1String("Tform_djlx"))
        return new Tform_djlx;
    // An unknown name gives nullptr; the new object has no parent, so the caller owns it.
    return nullptr;
}
