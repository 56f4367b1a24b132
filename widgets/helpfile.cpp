/*
 * Opens a program-folder file, falling back to a beep and an offer of its download page; openHelp
 * passes that path the shared help file, its question text and its page name.
 */
#include "helpfile.h"

#include "platform/dialogs.h"
#include "platform/launcher.h"

namespace widgets {

void openOrOfferDownload(QWidget* parent, const QString& file, const QString& question, const QString& page) {
    if (launcher::openProgramFile(file))
        return;
    dialogs::beep();
    if (dialogs::ask(parent, question))
        launcher::openWebPage(page);
}

void openHelp(QWidget* parent) {
    openOrOfferDownload(parent, QStringLiteral("KORVEX2000.HLP"),
                        QStringLiteral("帮助文件不存在，你可以从Vorda网站上下载并复制到软件安装目录下即可，"
                                       "你现在就登录Vorda网站吗?"),
                        QStringLiteral("web/help_download"));
}

} // namespace widgets
