/*
 * Creates the titled application, shows the App's dysz() window, then runs the event loop.
 */
#include "app.h"
#include "printmanagerwindow.h"

#include "platform/application.h"

int main(int argc, char** argv) {
    platform::Application application(argc, argv, qxprinter::appTitle());
    qxprinter::App app;
    app.dysz()->show();
    return application.exec();
}
