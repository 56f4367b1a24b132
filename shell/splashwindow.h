#pragma once
#include <QWidget>

class QTimer;

// The splash window shown while KORVEX starts; its timer disables itself on its first tick.
class Tform_plash : public QWidget {
    Q_OBJECT
public:
    explicit Tform_plash(QWidget* parent = nullptr);
    bool timerRunning() const;
    // Shows the splash and returns with its picture painted.
    void showPainted();
    // Returns once the splash's second is over, handling the events that come meanwhile.
    void waitOut();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QTimer* m_timer;
    bool m_painted = false;
};
