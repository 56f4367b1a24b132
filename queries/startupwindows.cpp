/*
 * Maps a start-up class name to a new query or summary window of this folder. A function-local
 * static table pairs each name with a factory lambda, and a lookup either calls that factory or
 * returns nullptr. Each call builds a fresh window, and nothing here keeps the pointer.
 */
#include "startupwindows.h"

#include "businesshistorywindow.h"
#include "goodsflowwindow.h"
#include "headerquery.h"
#include "linequery.h"
#include "periodsummarywindow.h"
#include "recordquery.h"
#include "salesrankingwindow.h"
#include "stockalertwindow.h"
#include "stockcorrectiondialog.h"
#include "stockrecordswindow.h"
#include "stocksummarywindow.h"
#include "zerostockwindow.h"

#include <functional>

QObject* createQueriesWindow(const QString& className) {
    // The table is built once, on the first call, and the language makes that initialisation
    // thread-safe. Each entry is a lambda, so no window exists until its name is asked for.
    static const QHash<QString, std::function<QObject*()>> built{
        {"Tform_rkcx", [] { return new Tform_rkcx; }},     {"Tform_rkcx_qb", [] { return new Tform_rkcx_qb; }},
        {"Tform_ckcx", [] { return new Tform_ckcx; }},     {"Tform_ckcx_qb", [] { return new Tform_ckcx_qb; }},
        {"Tform_tkcx", [] { return new Tform_tkcx; }},     {"Tform_tkcx_qb", [] { return new Tform_tkcx_qb; }},
        {"Tform_shcx", [] { return new Tform_shcx; }},     {"Tform_shcx_qb", [] { return new Tform_shcx_qb; }},
        {"Tform_pdcx", [] { return new Tform_pdcx; }},     {"Tform_pdcx_qb", [] { return new Tform_pdcx_qb; }},
        {"Tform_kccx", [] { return new Tform_kccx; }},     {"Tform_pjdjxg", [] { return new Tform_pjdjxg; }},
        {"Tform_csrkcx", [] { return new Tform_csrkcx; }}, {"Tform_kctjb", [] { return new Tform_kctjb; }},
        {"Tform_kcjjx", [] { return new Tform_kcjjx; }},   {"Tform_lkccx", [] { return new Tform_lkccx; }},
        {"Tform_kchz", [] { return new Tform_kchz; }},     {"Tform_hpbxb", [] { return new Tform_hpbxb; }},
        {"Tform_jxchz", [] { return new Tform_jxchz; }},   {"Tform_wplx", [] { return new Tform_wplx; }},
        {"Tform_jylc", [] { return new Tform_jylc; }},
    };
    // For an unknown name value() yields an empty std::function, which tests false. An unlisted
    // class therefore falls through to nullptr instead of throwing.
    if (const auto make = built.value(className))
        return make();
    return nullptr;
}
