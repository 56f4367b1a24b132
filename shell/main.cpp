/*
 * Starts the application with the product title, shows the main window and runs the event loop
 * until it quits.
 */
#include "korvextitle.h"
#include "main_window.h"
#include "platform/application.h"

// The main window lives on the stack for as long as app.exec() runs.
int main(int argc, char** argv) {
    platform::Application app(argc, argv, korvexTitle());
    Tform_main mainWindow;
    mainWindow.show();
    return app.exec();
}
