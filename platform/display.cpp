/*
 * Changes the screen mode by running xrandr through a Runner that can be replaced. It first lists
 * the outputs, then sets the mode on the first line that reads "<name> connected".
 */
#include "display.h"

#include <QProcess>
#include <QRegularExpression>

namespace display {
namespace {

constexpr int timeoutMs = 5000;

// Allows up to 5 s to start and 5 s to finish; a process that overruns is killed and gives -1, and
// so does a crash. Only standard output is kept, decoded as local 8-bit; standard error is
// discarded.
int runProcess(const QString& program, const QStringList& args, QString* output) {
    QProcess process;
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.start(program, args);
    if (!process.waitForStarted(timeoutMs))
        return -1;
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished(timeoutMs);
        return -1;
    }
    if (output)
        *output = QString::fromLocal8Bit(process.readAllStandardOutput());
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

// A function-local static, so setRunner and setDisplayMode share the same runner.
Runner& currentRunner() {
    static Runner runner = runProcess;
    return runner;
}

} // namespace

void setRunner(Runner runner) {
    currentRunner() = runner ? std::move(runner) : Runner(runProcess);
}

bool setDisplayMode(int width, int height) {
    if (qEnvironmentVariable("DISPLAY").isEmpty())
        return false;
    const QString xrandr = QStringLiteral("xrandr");
    QString listing;
    if (currentRunner()(xrandr, {QStringLiteral("--query")}, &listing) != 0)
        return false;
    // MultilineOption lets ^ match at the start of each line. A "disconnected" line does not
    // match, because " connected" must follow the name directly. For example, "eDP-1 connected
    // primary" gives eDP-1, and 1024 by 768 becomes "--mode 1024x768".
    static const QRegularExpression connected(QStringLiteral("^(\\S+) connected\\b"),
                                              QRegularExpression::MultilineOption);
    const QRegularExpressionMatch match = connected.match(listing);
    if (!match.hasMatch())
        return false;
    const QStringList args{QStringLiteral("--output"), match.captured(1), QStringLiteral("--mode"),
                           QStringLiteral("%1x%2").arg(width).arg(height)};
    return currentRunner()(xrandr, args, nullptr) == 0;
}

} // namespace display
