#include "platform/application.h"

#include <gtest/gtest.h>

// Tests run inside the programs' own application object, so handlers behave as they do for users.
int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    platform::Application app(argc, argv, QStringLiteral("VordaKorvex3000标准版"));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
