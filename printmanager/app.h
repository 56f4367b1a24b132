#pragma once
#include <memory>

class Tform_dysz_01;

namespace qxprinter {

class Tform_bdzd;
class Tform_bgsz;
class Tform_crlbt;
class Tform_data;
class Tform_dysz;

// The print manager's windows, created once at start in this order and living until the program ends.
class App {
public:
    App();
    ~App();
    App(const App&) = delete;
    App& operator=(const App&) = delete;
    static App* instance(); // the running one; nullptr before it is made

    Tform_dysz* dysz() const { return m_dysz.get(); }
    Tform_bgsz* bgsz() const { return m_bgsz.get(); }
    Tform_dysz_01* dysz01() const { return m_dysz01.get(); }
    Tform_data* data() const { return m_data.get(); }
    Tform_crlbt* crlbt() const { return m_crlbt.get(); }
    Tform_bdzd* bdzd() const { return m_bdzd.get(); }

private:
    std::unique_ptr<Tform_dysz> m_dysz;
    std::unique_ptr<Tform_bgsz> m_bgsz;
    std::unique_ptr<Tform_dysz_01> m_dysz01;
    std::unique_ptr<Tform_data> m_data;
    std::unique_ptr<Tform_crlbt> m_crlbt;
    std::unique_ptr<Tform_bdzd> m_bdzd;
};

} // namespace qxprinter
