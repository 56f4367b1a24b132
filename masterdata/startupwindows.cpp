/*
 * Maps the class name of a master-data window to a factory that builds a new instance. The table
 * is built on the first call only, and every later call with a known name makes a fresh object for
 * the caller.
 */
#include "startupwindows.h"

#include "categorywindow.h"
#include "doctypewindow.h"
#include "employeecategorywindow.h"
#include "employeedialog.h"
#include "employeelistwindow.h"
#include "finddialog.h"
#include "goodsdialog.h"
#include "goodslistwindow.h"
#include "locationwindow.h"
#include "partnerdialog.h"
#include "partnerlistwindow.h"
#include "unitconversionwindow.h"
#include "unitwindow.h"
#include "warehousedialog.h"
#include "warehouselistwindow.h"

#include <QHash>
#include <functional>

QObject* createMasterdataWindow(const QString& className) {
    // Keys must match the registered class names exactly, letter case included ("TForm_ckzl" has a
    // capital F, the others do not). A function-local static is initialised once, even when
    // several threads call at the same time.
    static const QHash<QString, std::function<QObject*()>> built{
        // warehouses and the find dialog
        {"TForm_ckzl", [] { return new TForm_ckzl; }},
        {"Tform_bcck", [] { return new Tform_bcck; }},
        {"Tform_gyscx", [] { return new Tform_gyscx; }},
        // goods
        {"Tform_hpzl", [] { return new Tform_hpzl; }},
        {"Tform_bchp", [] { return new Tform_bchp; }},
        // goods categories, locations, units and unit conversions
        {"Tform_hplb", [] { return new Tform_hplb; }},
        {"Tform_hwzl", [] { return new Tform_hwzl; }},
        {"Tform_jldw", [] { return new Tform_jldw; }},
        {"Tform_dwzh", [] { return new Tform_dwzh; }},
        // partners, employees, employee categories and document types
        {"Tform_gyszl", [] { return new Tform_gyszl; }},
        {"Tform_bcdw", [] { return new Tform_bcdw; }},
        {"Tform_ygzl", [] { return new Tform_ygzl; }},
        {"Tform_bcyg", [] { return new Tform_bcyg; }},
        {"Tform_yglb", [] { return new Tform_yglb; }},
        {"Tform_djlx", [] { return new Tform_djlx; }},
    };
    // `value()` on an unknown key gives an empty `std::function`, which tests false, so an unknown
    // name returns nullptr without calling anything.
    if (const auto make = built.value(className))
        return make();
    return nullptr;
}
