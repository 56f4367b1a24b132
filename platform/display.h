#pragma once
#include <QString>
#include <QStringList>
#include <functional>

// Screen-mode change, asked of the X server through xrandr.
namespace display {

// Runs a program without a shell and returns its exit code (-1 when it could not run or timed out); its standard
// output goes to `output` when given.
using Runner = std::function<int(const QString& program, const QStringList& args, QString* output)>;
void setRunner(Runner runner); // an empty function restores the QProcess runner

// Sets the first connected output to width x height; false when there is no X display or the server refuses.
bool setDisplayMode(int width, int height);

} // namespace display
