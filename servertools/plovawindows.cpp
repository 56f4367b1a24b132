/*
 * Keeps the three PLOVA windows in one Forms object, which creates them in a fixed order and
 * destroys them in reverse. A file-level pointer records the live Forms, and forms() returns it.
 * startHelpViewer starts the configured viewer from the program folder.
 */
#include "plovawindows.h"

#include "createsetpage.h"
#include "server.h"
#include "serverhostdialog.h"

#include "common/paths.h"
#include "common/settings.h"
#include "platform/dialogs.h"
#include "platform/launcher.h"

#include <QFileInfo>

namespace plova {
namespace {
Forms* current = nullptr;
}

Forms::Forms() {
    current = this;
    m_server = std::make_unique<Tform_server>();
    m_xzzt = std::make_unique<Tform_xzzt>();
    m_hjfw = std::make_unique<TForm_HJFW>();
}

// The global is cleared only while it still points here, so destroying an older Forms leaves a
// newer one reachable.
Forms::~Forms() {
    m_hjfw.reset();
    m_xzzt.reset();
    m_server.reset();
    if (current == this)
        current = nullptr;
}

Forms* forms() {
    return current;
}

void startHelpViewer(QWidget* parent) {
    // By its full path in the program folder: never whatever a search of PATH would find.
    const QString folder = paths::programFolder();
    const QString viewer = folder + QLatin1Char('/') + settings::value(QStringLiteral("plova/help_viewer"));
    if (!QFileInfo(viewer).isExecutable() || !launcher::start({viewer, {}, folder}))
        dialogs::information(parent, QStringLiteral("找不到帮助程序：") + viewer);
}

} // namespace plova
