#include "platform/application.h"
#include "platform/canvas/printfont.h"

#include <gtest/gtest.h>

namespace {
// The offscreen platform's notes about what it cannot do say nothing about the program under test.
QtMessageHandler previous = nullptr;

void quietHandler(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (message.startsWith(QLatin1String("This plugin does not support")) ||
        message.startsWith(QLatin1String("Keyboard event not accepted")) ||
        message.startsWith(QLatin1String("QStandardPaths: XDG_RUNTIME_DIR")))
        return;
    if (previous)
        previous(type, context, message);
}
} // namespace

// Tests run inside the programs' own application object, so handlers behave as they do for users.
int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    previous = qInstallMessageHandler(quietHandler);
    platform::Application app(argc, argv, QStringLiteral("VordaKorvex3000标准版"));
    // The test programs live outside the program folder; the print faces are the ones the build put there.
    canvas::setPrintFaceFolder(QStringLiteral(PROGRAM_DIR "/fonts"));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
