/*
 * Builds the about box through the kit's buildAbout: a bold title four points above the window
 * font, a dark blue background, one version line and an OK button that closes the window. Only the
 * title label is kept, and FormShow sets it to the application title each time the window shows.
 */
#include "moduleversionwindow.h"

#include "platform/application.h"
#include "widgets/aboutbox.h"

#include <QLabel>
#include <QPushButton>

namespace zelmar {
Tform_bqxx::Tform_bqxx(QWidget* parent) : widgets::FormWindow(parent) {
    setObjectName(QStringLiteral("Tform_bqxx"));
    setWindowTitle(QStringLiteral("版本信息"));
    resize(380, 220);
    widgets::AboutLook look;
    look.okText = QStringLiteral("确定");
    look.titleFont = font();
    look.titleFont.setPointSize(look.titleFont.pointSize() + 4);
    look.titleFont.setBold(true);
    look.background = QColor(0x2f, 0x55, 0x8a);
    look.lines = {{QStringLiteral("V1.0.0"), QString(), QString(), QString()}};
    const widgets::AboutParts parts = widgets::buildAbout(this, look);
    m_title = parts.title;
    connect(parts.ok, &QPushButton::clicked, this, &QWidget::close);
}

void Tform_bqxx::FormShow() {
    setWindowTitle(QStringLiteral("版本信息"));
    m_title->setText(applicationTitle());
}

} // namespace zelmar
