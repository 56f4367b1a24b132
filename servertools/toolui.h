#pragma once
#include <QString>

class QWidget;

// What PLOVA's and VIVA's windows share.
namespace servertools {

// The hourglass over the button that started a long step, put back however the step ends.
class BusyCursor {
public:
    explicit BusyCursor(QWidget* over);
    ~BusyCursor();
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;

private:
    QWidget* m_over;
};

// A plain message box: the program's title, no icon, OK.
void plainMessage(QWidget* parent, const QString& text);
// A plain question: the program's title, no icon, Yes and No; true on Yes.
bool plainQuestion(QWidget* parent, const QString& text);

} // namespace servertools
