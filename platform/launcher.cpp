#include "launcher.h"

#include "common/paths.h"
#include "common/settings.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QProcess>
#include <QStandardPaths>

namespace launcher {
namespace {

bool startDetached(const Start& what) {
    return QProcess::startDetached(what.program, what.args, what.workingFolder);
}

// The desktop's opener reports success once it has started, even when no program takes the file's type. Where the
// desktop's MIME tool is installed, a local file whose type has no default program is not handed over.
bool hasProgramFor(const QString& path) {
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
    if (tool.isEmpty())
        return true; // nothing to ask: the opener decides
    QProcess query;
    query.start(tool, {QStringLiteral("query"), QStringLiteral("default"), QMimeDatabase().mimeTypeForFile(path).name()});
    if (!query.waitForFinished(5000) || query.exitStatus() != QProcess::NormalExit) {
        query.kill();
        return true;
    }
    return !query.readAllStandardOutput().trimmed().isEmpty();
}

bool openUrl(const QUrl& url) {
    if (url.isLocalFile() && !hasProgramFor(url.toLocalFile()))
        return false;
    return QDesktopServices::openUrl(url);
}

Starter& currentStarter() {
    static Starter starter = startDetached;
    return starter;
}

Opener& currentOpener() {
    static Opener opener = openUrl;
    return opener;
}

} // namespace

void setStarter(Starter starter) {
    currentStarter() = starter ? std::move(starter) : Starter(startDetached);
}

void setOpener(Opener opener) {
    currentOpener() = opener ? std::move(opener) : Opener(openUrl);
}

bool start(const Start& what) {
    return !what.program.isEmpty() && currentStarter()(what);
}

bool open(const QUrl& url) {
    return url.isValid() && !url.isEmpty() && currentOpener()(url);
}

void PrintManagerLauncher::launch() {
    const QString folder = paths::programFolder();
    start({folder + QStringLiteral("/qxprinter"), {}, folder});
}

bool startCalculator() {
    return start({settings::value(QStringLiteral("tools/calculator")), {}, {}});
}

bool openWebPage(const QString& settingKey) {
    return open(QUrl(settings::value(settingKey)));
}

bool openProgramFile(const QString& relativePath) {
    const QFileInfo file(paths::programFolder() + QLatin1Char('/') + relativePath);
    if (!file.isFile())
        return false;
    return open(QUrl::fromLocalFile(file.absoluteFilePath()));
}

} // namespace launcher
