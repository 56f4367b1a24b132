/*
 * Turns a form class name into a new form for the shell's factory. Six document classes are built
 * directly by name, the five names in the spec list get a placeholder made from their spec, and
 * any other name gives nullptr.
 */
#include "forms.h"

#include "csrk.h"
#include "hpck.h"
#include "hprk.h"
#include "hptk.h"
#include "pddj.h"
#include "shzx.h"

#include "shell/formfactory.h"

namespace {
const QList<FormSpec>& specs() {
    // The spec list is built once, on first use, as a function-local static.
    static const QList<FormSpec> s{
        {"Tform_hpjc", "借货单录入", {"Edit3"}},     {"Tform_hpsh", "损耗单录入", {"Edit3"}},
        {"Tform_hphr", "还货单录入", {"Edit3"}},     {"Tform_thrk", "退货入库单录入", {"Edit3"}},
        {"Tform_thck", "退货出库单录入", {"Edit3"}},
    };
    return s;
}
} // namespace

QObject* createDocumentsForm(const QString& className) {
    if (className == QLatin1String("Tform_hprk"))
        return new Tform_hprk;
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
    // The named classes are checked first, and only then the spec list; a name in neither gives
    // nullptr.
    for (const FormSpec& s : specs())
        if (s.className == className)
            return makePlaceholder(s);
    return nullptr;
}
