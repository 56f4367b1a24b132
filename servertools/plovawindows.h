#pragma once
#include <memory>

class QWidget;

namespace plova {

class Tform_server;
class Tform_xzzt;
class TForm_HJFW;

// PLOVA's three windows, made at start-up in the documented order; the server window is the main window, and
// closing it ends PLOVA. One set of windows at a time, reached through forms().
class Forms {
public:
    Forms();
    ~Forms();
    Forms(const Forms&) = delete;
    Forms& operator=(const Forms&) = delete;

    Tform_server* server() const { return m_server.get(); }
    Tform_xzzt* xzzt() const { return m_xzzt.get(); }
    TForm_HJFW* hjfw() const { return m_hjfw.get(); }

private:
    std::unique_ptr<Tform_server> m_server;
    std::unique_ptr<Tform_xzzt> m_xzzt;
    std::unique_ptr<TForm_HJFW> m_hjfw;
};

// The windows of the running PLOVA; nullptr when none were made.
Forms* forms();

// Starts the help viewer (setting "plova/help_viewer") from the program folder; a missing viewer is reported.
void startHelpViewer(QWidget* parent);

} // namespace plova
