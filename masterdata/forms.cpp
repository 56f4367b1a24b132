#include "forms.h"

#include "shell/formfactory.h"

namespace {
const QList<FormSpec>& specs() {
    static const QStringList listButtons{"ToolButton2", "ToolButton3",  "ToolButton5",  "ToolButton6",
                                         "ToolButton9", "ToolButton10", "ToolButton12", "ToolButton14"};
    static const QList<FormSpec> s{
        {"Tform_gyszl", "供应商和客户资料", listButtons},
        {"Tform_bcdw", "供应商和客户资料录入", {}},
        {"Tform_gyscx", "查找", {}},
        {"TForm_ckzl", "仓库资料", listButtons},
        {"Tform_bcck", "仓库资料录入", {}},
        {"Tform_hwzl", "货位资料", {"SpeedButton1", "ComboBox1"}},
        {"Tform_yglb", "员工类别资料", {"BitBtn2", "BitBtn5"}},
        {"Tform_jldw", "计量单位资料", {"BitBtn2", "BitBtn5"}},
        {"Tform_ygzl", "员工资料", listButtons},
        {"Tform_bcyg", "员工资料录入", {"ComboBox3"}},
        {"Tform_hplb", "货品类别", {"combobox1", "Edit1"}},
        {"Tform_hpzl", "货品资料", listButtons},
        {"Tform_bchp", "货品资料录入", {}},
        {"Tform_djlx", "单据类型资料", {}},
        {"Tform_dwzh", "计量单位转换", {}},
    };
    return s;
}
} // namespace

QObject* createMasterdataForm(const QString& className) {
    // Real windows take the place of their placeholders.
    if (QObject* o = createWarehouseForm(className))
        return o;
    if (QObject* o = createGoodsForm(className))
        return o;
    if (QObject* o = createCatalogForm(className))
        return o;
    if (QObject* o = createPartnerForm(className))
        return o;
    for (const FormSpec& s : specs())
        if (s.className == className)
            return makePlaceholder(s);
    return nullptr;
}
