/*
 * Starts each of the five built programs from the PROGRAM_DIR folder under Qt's offscreen
 * platform, waits two seconds, then checks that every one is still running before killing it.
 */
#include <QProcess>
#include <QProcessEnvironment>
#include <QThread>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace {

// Each built program starts offscreen and is still running two seconds later.
TEST(Programs, StartOffscreenAndKeepRunning) {
    const std::vector<const char*> names{"KORVEX", "ZELMAR", "qxprinter", "PLOVA", "VIVA"};
    std::vector<std::unique_ptr<QProcess>> running;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    for (const char* name : names) {
        auto p = std::make_unique<QProcess>();
        p->setProcessEnvironment(env);
        // Forwarded channels send each program's own output to the test log, so a startup failure
        // explains itself there.
        p->setProcessChannelMode(QProcess::ForwardedChannels);
        p->start(QStringLiteral(PROGRAM_DIR "/") + QLatin1String(name), {});
        ASSERT_TRUE(p->waitForStarted(5000)) << name;
        running.push_back(std::move(p));
    }
    // One shared wait covers all five programs because they were all started before it. A program
    // that fails during startup has already ended by the time of the check below.
    QThread::msleep(2000);
    for (size_t i = 0; i < names.size(); ++i) {
        EXPECT_EQ(running[i]->state(), QProcess::Running)
            << names[i] << " ended early with code " << running[i]->exitCode();
        running[i]->kill();
        running[i]->waitForFinished(5000);
    }
}

} // namespace
