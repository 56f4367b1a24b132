/*
 * Shared texts that several windows show, each an inline function that returns a QString built
 * from a literal, so that rights refusals, unexpected errors, password rules, connection failures,
 * the exit question and the printing hints read the same everywhere.
 */
#pragma once
#include <QString>

// Texts that several windows show.
namespace msg {
inline QString unauthorized() {
    return QStringLiteral("你未被授权使用此功能！");
}
// Same text as unauthorized() without the closing exclamation mark.
inline QString unauthorizedShort() {
    return QStringLiteral("你未被授权使用此功能");
}
inline QString unexpected() {
    return QStringLiteral("系统无法预知的错误！！");
}
inline QString passwordDigits() {
    return QStringLiteral("口令必须录入3-9位的数字！");
}
inline QString connectFailed() {
    return QStringLiteral("连接数据库出错,请重新启动本系统。如果仍然出现该提示框，请检查网络连接是否正常。"
                          "或者选择的账套不存在，请删除此名称再重新引入！！");
}
inline QString exitQuestion() {
    return QStringLiteral("你确定要退出Vorda仓库管理系统吗？");
}
inline QString printHint() {
    return QStringLiteral(
        "你可通过点击打印按钮右边的小黑三角形，将出现两种打印方式:1.标准报表,2.报表设置。第一种是系统设定"
        "的报表。而第二种是根据使用者情况可以设定其要打印的模式。");
}
inline QString nothingToPrint() {
    return QStringLiteral("对不起，暂时没有记录可以打印！");
}
inline QString nothingToPrintOrUnsaved() {
    return QStringLiteral("对不起，暂时没有记录可以打印或者数据还没有保存！");
}
// Differs from nothingToPrint() in wording only; callers pick whichever fits their window.
inline QString nothingToStage() {
    return QStringLiteral("对不起，现在没有记录可以打印！");
}
} // namespace msg
