/*
 * Creates any of fifteen shell windows by class name, using a static table of name and factory
 * pairs built on first use. A lookup walks the table in order and calls the first matching
 * factory, so each call returns a new window; an unknown name gives nullptr.
 */
#include "startupwindows.h"

#include "adduserwindow.h"
#include "backupwindow.h"
#include "companyinfowindow.h"
#include "datamodule.h"
#include "folderpicker.h"
#include "loginwindow.h"
#include "maintenancewindow.h"
#include "mainwindow.h"
#include "newsetwindow.h"
#include "passwordwindow.h"
#include "restorewindow.h"
#include "rightswindow.h"
#include "setlistwindow.h"
#include "setsettingswindow.h"
#include "versionwindow.h"

#include <functional>

namespace {

const QList<QPair<QString, std::function<QObject*()>>>& windows() {
    static const QList<QPair<QString, std::function<QObject*()>>> w{
        {"Tform_main", [] { return new Tform_main; }}, {"Tform_ztgl", [] { return new Tform_ztgl; }},
        {"Tform_user", [] { return new Tform_user; }}, {"Tform_data", [] { return new Tform_data; }},
        {"Tform_xzzt", [] { return new Tform_xzzt; }}, {"Tform_wjlj", [] { return new Tform_wjlj; }},
        {"Tform_xzyh", [] { return new Tform_xzyh; }}, {"Tform_yhkl", [] { return new Tform_yhkl; }},
        {"Tform_yhsq", [] { return new Tform_yhsq; }}, {"Tform_sjbf", [] { return new Tform_sjbf; }},
        {"TForm_sjhf", [] { return new TForm_sjhf; }}, {"Tform_sjkwh", [] { return new Tform_sjkwh; }},
        {"Tform_bqxx", [] { return new Tform_bqxx; }}, {"Tform_system", [] { return new Tform_system; }},
        {"Tform_xtxx", [] { return new Tform_xtxx; }},
    };
    return w;
}
} // namespace

QObject* createShellWindow(const QString& className) {
    // Names compare exactly and case-sensitively. The window is created without a parent, so the
    // caller owns it.
    for (const auto& [name, make] : windows())
        if (name == className)
            return make();
    return nullptr;
}
