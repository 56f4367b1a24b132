#pragma once
#include <QWidget>

class QTimer;

// The splash window shown while KORVEX starts; its timer disables itself on its first tick.
class Tform_plash : public QWidget {
    Q_OBJECT
public:
    explicit Tform_plash(QWidget* parent = nullptr);
    bool timerRunning() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QTimer* m_timer;
};
