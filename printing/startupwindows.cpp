/*
 * Maps a class name of the start-up list to a newly made printing, report or chart object, without
 * a parent; any other name gives nullptr, so the caller can look elsewhere.
 */
#include "startupwindows.h"

#include "charts/chartwindow.h"
#include "dailyreportwindow.h"
#include "periodreportwindow.h"
#include "stagingform.h"

#include "shell/datamodule.h"
#include "widgets/printcontentwindow.h"

QObject* createPrintingWindow(const QString& className) {
    if (className == QLatin1String("Tform_dyty"))
        return new Tform_dyty;
    if (className == QLatin1String("Tform_dysz_01"))
        return new Tform_dysz_01([] { return Tform_data::current()->conn(); });
    if (className == QLatin1String("Tform_rbb"))
        return new Tform_rbb;
    if (className == QLatin1String("Tform_wbb"))
        return new Tform_wbb;
    if (className == QLatin1String("Tform_rkfx"))
        return new Tform_rkfx;
    if (className == QLatin1String("Tform_ckfx"))
        return new Tform_ckfx;
    if (className == QLatin1String("Tform_tkfx"))
        return new Tform_tkfx;
    if (className == QLatin1String("Tform_shfx"))
        return new Tform_shfx;
    if (className == QLatin1String("Tform_kcfx"))
        return new Tform_kcfx;
    if (className == QLatin1String("Tform_chfx"))
        return new Tform_chfx;
    return nullptr;
}
