#include "app.h"
#include "dysz.h"

#include "platform/application.h"

int main(int argc, char** argv) {
    platform::Application application(argc, argv, qxprinter::appTitle());
    qxprinter::App app;
    app.dysz()->show();
    return application.exec();
}
