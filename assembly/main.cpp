#include "platform/application.h"

#include <QMainWindow>

int main(int argc, char** argv) {
    platform::Application app(argc, argv, QStringLiteral("VordaZelmar组装拆卸管理"));
    QMainWindow window;
    window.setWindowTitle(platform::Application::title());
    window.resize(800, 560);
    window.show();
    return app.exec();
}
