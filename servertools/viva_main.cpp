/*
 * Starts the application and shows an empty 800×560 main window titled with
 * platform::Application::title() until the event loop ends.
 */
#include "platform/application.h"

#include <QMainWindow>

int main(int argc, char** argv) {
    platform::Application app(argc, argv, QStringLiteral("Vorda网络帐套备份恢复"));
    QMainWindow window;
    window.setWindowTitle(platform::Application::title());
    window.resize(800, 560);
    window.show();
    return app.exec();
}
