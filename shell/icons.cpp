#include "icons.h"

#include <QIconEngine>
#include <QPainter>
#include <QPixmap>
#include <memory>
#include <utility>

namespace icons {
namespace {

QPixmap tile(const QString& text) {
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
    return pixmap;
}

// The tile drawn when it is first asked for: most buttons that carry one stay hidden until a set is open, and a
// start draws none of them. Drawn, it is the icon of that one picture, which answers every request from then on.
class TileEngine : public QIconEngine {
public:
    explicit TileEngine(QString text) : m_drawn(std::make_shared<Drawn>(Drawn{std::move(text), {}})) {}

    QIconEngine* clone() const override { return new TileEngine(*this); }
    bool isNull() override { return false; }
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
        icon().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return icon().actualSize(size, mode, state);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return icon().pixmap(size, 1.0, mode, state);
    }
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override {
        return icon().pixmap(size / scale, scale, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override {
        return icon().availableSizes(mode, state);
    }

private:
    struct Drawn {
        QString text;
        QIcon icon;
    };
    const QIcon& icon() {
        if (m_drawn->icon.isNull())
            m_drawn->icon = QIcon(tile(m_drawn->text));
        return m_drawn->icon;
    }
    std::shared_ptr<Drawn> m_drawn; // shared with the copies QIcon makes, so the tile is drawn once
};

} // namespace

QIcon forText(const QString& text) {
    return QIcon(new TileEngine(text));
}

} // namespace icons
