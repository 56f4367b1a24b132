/*
 * Starts the application and runs a viva::TBackup_Disk window until the event loop ends.
 */
#include "backupdisk.h"

#include "platform/application.h"

int main(int argc, char** argv) {
    platform::Application app(argc, argv, QStringLiteral("数据库恢复管理"));
    viva::TBackup_Disk window;
    window.show();
    return app.exec();
}
