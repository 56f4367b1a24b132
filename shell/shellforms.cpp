/*
 * Maps a class name to a shell window. Four names build their real windows, the names in the
 * placeholder list get a window from makePlaceholder, and any other name gives nullptr.
 */
#include "shellforms.h"

#include "datamodule.h"
#include "formfactory.h"
#include "main_window.h"
#include "user.h"
#include "ztgl.h"

namespace {
const QList<FormSpec>& placeholders() {
    static const QList<FormSpec> s{
        {"Tform_xzzt", "新增帐套", {}},     {"Tform_wjlj", "选择保存路径", {}}, {"Tform_xzyh", "新增用户", {}},
        {"Tform_yhkl", "修改用户口令", {}}, {"Tform_yhsq", "用户授权", {}},     {"Tform_sjbf", "数据备份", {}},
        {"TForm_sjhf", "数据恢复", {}},     {"Tform_xtxx", "公司信息", {}},     {"Tform_system", "系统设置", {}},
        {"Tform_sjkwh", "数据库维护", {}},  {"Tform_bqxx", "版本信息", {}},
    };
    return s;
}
} // namespace

QObject* createShellForm(const QString& className) {
    if (className == QLatin1String("Tform_main"))
        return new Tform_main;
    if (className == QLatin1String("Tform_ztgl"))
        return new Tform_ztgl;
    if (className == QLatin1String("Tform_user"))
        return new Tform_user;
    if (className == QLatin1String("Tform_data"))
        return new Tform_data;
    // Checked only after the four real classes, by exact case-sensitive comparison, so
    // "TForm_sjhf" must keep its capital F.
    for (const FormSpec& s : placeholders())
        if (s.className == className)
            return makePlaceholder(s);
    return nullptr;
}
