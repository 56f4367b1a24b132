#include "splashwindow.h"

#include "korvextitle.h"

#include "platform/fonts.h"
#include "widgets/windowplacement.h"

#include <QEventLoop>
#include <QPainter>
#include <QTimer>

Tform_plash::Tform_plash(QWidget* parent) : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint) {
    setObjectName(QStringLiteral("form_plash"));
    setFixedSize(407, 274);
    setCursor(Qt::WaitCursor);
    widgets::placeOnScreen(this, widgets::Placement::Centred);
    m_timer = new QTimer(this);
    m_timer->setObjectName(QStringLiteral("Timer1"));
    m_timer->setInterval(1000);
    m_timer->setSingleShot(true);
    m_timer->setTimerType(Qt::PreciseTimer); // a second, not the 950–1050 ms of a coarse timer
    m_timer->start();
}

bool Tform_plash::timerRunning() const {
    return m_timer->isActive();
}

void Tform_plash::showPainted() {
    m_painted = false;
    show();
    // A window system that exposes a window as it is mapped has had it painted by now; painted again it would only
    // be drawn and sent to the screen twice.
    if (!m_painted)
        repaint();
}

void Tform_plash::waitOut() {
    if (!timerRunning())
        return;
    QEventLoop loop;
    connect(m_timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    loop.exec();
}

void Tform_plash::paintEvent(QPaintEvent*) {
    m_painted = true;
    QPainter p(this);
    QLinearGradient g(0, 0, 0, height());
    g.setColorAt(0, QColor(0x1d, 0x4f, 0x91));
    g.setColorAt(1, QColor(0x8f, 0xb8, 0xe8));
    p.fillRect(rect(), g);
    QFont f = platform::kaiFont();
    f.setPixelSize(19);
    f.setBold(true);
    p.setFont(f);
    const QRect titleRect(0, 90, width(), 40);
    p.setPen(Qt::black);
    p.drawText(titleRect.translated(0, 1), Qt::AlignCenter, korvexTitle());
    p.setPen(Qt::white);
    p.drawText(titleRect, Qt::AlignCenter, korvexTitle());
    // Named, as the application's font may be set only after the splash is first painted.
    QFont small;
    small.setFamilies(platform::uiFamilies());
    small.setPixelSize(12);
    p.setFont(small);
    p.drawText(rect().adjusted(0, 0, -16, -12), Qt::AlignRight | Qt::AlignBottom, QStringLiteral("启动中........."));
}
