/*
 * Creates printing forms by class name: Tform_dyty and Tform_dysz_01 get real objects, any other
 * class listed in specs() gets a placeholder, and an unknown name gives nullptr.
 */
#include "forms.h"

#include "content/dysz_01.h"
#include "dyty.h"

#include "shell/datamodule.h"
#include "shell/formfactory.h"
#include "shell/loginstate.h"

namespace {
const QList<FormSpec>& specs() {
    static const QList<FormSpec> s{
        {"Tform_dyty", "打印", {}, false},  {"Tform_dysz_01", "打印内容设置", {}}, {"Tform_rbb", "日报表", {}},
        {"Tform_wbb", "月报表", {}},        {"Tform_rkfx", "入库图形分析", {}},    {"Tform_ckfx", "出库图形分析", {}},
        {"Tform_tkfx", "调库图形分析", {}}, {"Tform_shfx", "损耗图形分析", {}},    {"Tform_kcfx", "库存图形分析", {}},
        {"Tform_chfx", "综合图形分析", {}},
    };
    return s;
}
} // namespace

QObject* createPrintingForm(const QString& className) {
    if (className == QLatin1String("Tform_dyty"))
        return new Tform_dyty;
    if (className == QLatin1String("Tform_dysz_01"))
        return new Tform_dysz_01([] { return Tform_data::current()->conn(); }, [] { return mainWidget(); });
    for (const FormSpec& s : specs())
        if (s.className == className)
            return makePlaceholder(s);
    return nullptr;
}
