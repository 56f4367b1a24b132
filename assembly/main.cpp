#include "datamodule.h"
#include "setchooserwindow.h"
#include "startupwindows.h"

#include "platform/application.h"

int main(int argc, char** argv) {
    platform::Application app(argc, argv, zelmar::applicationTitle());
    // The chooser stays the main window while hidden; the program ends only through it.
    app.setQuitOnLastWindowClosed(false);
    zelmar::createWindows();
    zelmar::chooser()->show();
    const int code = app.exec();
    zelmar::destroyWindows();
    zelmar::Tform_data::instance().closeAll();
    return code;
}
