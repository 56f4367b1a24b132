#pragma once
#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>

// Starting the sibling programs and tools, and opening files and web pages; tests install their own starter and
// opener so that nothing really starts.
namespace launcher {

struct Start {
    QString program;
    QStringList args;
    QString workingFolder;
};

using Starter = std::function<bool(const Start&)>; // default: QProcess::startDetached, no shell
using Opener = std::function<bool(const QUrl&)>;   // default: QDesktopServices::openUrl, but false for a local
                                                   // file whose type the desktop has no default program for
void setStarter(Starter starter);                  // an empty function restores the default
void setOpener(Opener opener);                     // an empty function restores the default

bool start(const Start& what);
bool open(const QUrl& url);

// The print manager, started from the program folder without waiting; whether it started is not reported.
class PrintManagerLauncher {
public:
    static void launch();
};

// The calculator named by setting "tools/calculator".
bool startCalculator();
// The web page a setting names ("web/home", "web/online_demo", "web/help_download", "web/demo_download").
bool openWebPage(const QString& settingKey);
// A file of the program folder ("KORVEX2000.HLP", "play/play.htm"); false when it does not exist.
bool openProgramFile(const QString& relativePath);

} // namespace launcher
