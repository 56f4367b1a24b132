#pragma once
// What the start-up benchmark's hands share: their reports on the error channel and the splash, painted as KORVEX
// paints its own and shown for the same one-second timer.
#include <QColor>
#include <QElapsedTimer>
#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <functional>

namespace startuphand {

inline const char* const kFirstWindow = "first window shown";
inline const char* const kMainReady = "main window ready";
inline const char* const kWaited = "splash waited";

inline void report(const char* what) {
    std::fprintf(stderr, "%s\n", what);
    std::fflush(stderr);
}

// The hand's splash: KORVEX's picture, its faces asked by name, under the wait cursor; reports once its first paint is
// on the screen.
class Splash : public QWidget {
public:
    // The splash's second counts from its making, as KORVEX's does.
    Splash() : QWidget(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint) {
        setFixedSize(407, 274);
        setCursor(Qt::WaitCursor);
        second.setSingleShot(true);
        second.setTimerType(Qt::PreciseTimer);
        second.start(1000);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        QLinearGradient g(0, 0, 0, height());
        g.setColorAt(0, QColor(0x1d, 0x4f, 0x91));
        g.setColorAt(1, QColor(0x8f, 0xb8, 0xe8));
        p.fillRect(rect(), g);
        QFont title;
        title.setFamilies({QStringLiteral("AR PL UKai CN"), QStringLiteral("Noto Serif CJK SC")});
        title.setPixelSize(19);
        title.setBold(true);
        p.setFont(title);
        const QRect titleRect(0, 90, width(), 40);
        p.setPen(Qt::black);
        p.drawText(titleRect.translated(0, 1), Qt::AlignCenter, QStringLiteral("VordaKorvex3000标准版"));
        p.setPen(Qt::white);
        p.drawText(titleRect, Qt::AlignCenter, QStringLiteral("VordaKorvex3000标准版"));
        QFont small;
        small.setFamilies({QStringLiteral("Noto Sans CJK SC")});
        small.setPixelSize(12);
        p.setFont(small);
        p.drawText(rect().adjusted(0, 0, -16, -12), Qt::AlignRight | Qt::AlignBottom,
                   QStringLiteral("启动中........."));
        if (!m_painted) {
            m_painted = true;
            QTimer::singleShot(0, this, [this] {
                report(kFirstWindow);
                if (whileShowing)
                    whileShowing();
                idle.start();
            });
        }
    }

public:
    QTimer second;
    std::function<void()> whileShowing; // the work a hand does once its first window is shown, before it waits
    QElapsedTimer idle;                 // from then on, nothing is left to do but wait for the second

private:
    bool m_painted = false;
};

} // namespace startuphand
