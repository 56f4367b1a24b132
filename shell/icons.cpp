#include "icons.h"

#include <QPainter>
#include <QPixmap>

namespace icons {

QIcon forText(const QString& text) {
    static const QColor colours[] = {QColor(0x2e, 0x6d, 0xb4), QColor(0x3c, 0x9d, 0x5d), QColor(0xc0, 0x7a, 0x1c),
                                     QColor(0x8e, 0x44, 0xad), QColor(0xc0, 0x39, 0x2b), QColor(0x16, 0xa0, 0x85)};
    const QString shown = text.trimmed().left(1);
    const QColor colour = colours[qHash(text) % (sizeof colours / sizeof colours[0])];
    QPixmap pixmap(64, 64);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(colour);
    p.setPen(Qt::NoPen);
    p.drawRoundedRect(QRectF(2, 2, 60, 60), 12, 12);
    QFont f = p.font();
    f.setPixelSize(34);
    f.setBold(true);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(pixmap.rect(), Qt::AlignCenter, shown);
    return QIcon(pixmap);
}

} // namespace icons
