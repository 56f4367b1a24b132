/*
 * Builds the window set, shows the server window and runs the event loop.
 */
#include "plovawindows.h"
#include "server.h"

#include "platform/application.h"

int main(int argc, char** argv) {
    platform::Application app(argc, argv, QStringLiteral("创建帐套"));
    plova::Forms forms;
    forms.server()->show();
    return app.exec();
}
