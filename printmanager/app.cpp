#include "app.h"

#include "titledialogs.h"
#include "tabledisplaywindow.h"
#include "datamodule.h"
#include "printmanagerwindow.h"
#include "xlsxexport.h"

#include "widgets/printcontentwindow.h"

namespace qxprinter {
namespace {
App* running = nullptr;
}

App::App() {
    running = this;
    // The workbooks of the last run were read by now.
    XlsxExport::clearWorkbookFolder();
    m_dysz = std::make_unique<Tform_dysz>();
    m_bgsz = std::make_unique<Tform_bgsz>();
    Tform_dysz* main = m_dysz.get();
    m_dysz01 = std::make_unique<Tform_dysz_01>([main] { return main->source().setDb(); });
    m_dysz01->setWindowTitle(QStringLiteral("打印内容设置"));
    m_data = std::make_unique<Tform_data>(main->source());
    m_crlbt = std::make_unique<Tform_crlbt>();
    m_bdzd = std::make_unique<Tform_bdzd>();
}

App::~App() {
    // Windows that refer to the main window go first.
    m_bdzd.reset();
    m_crlbt.reset();
    m_data.reset();
    m_dysz01.reset();
    m_bgsz.reset();
    m_dysz.reset();
    running = nullptr;
}

App* App::instance() {
    return running;
}

} // namespace qxprinter
