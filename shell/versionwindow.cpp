/*
 * Builds the version dialog from the shared about-box layout: a title label, one build-date line,
 * and an 确定&O button that closes it. The title text is reset from the application title on each
 * programmatic show, so a title set after construction still appears.
 */
#include "versionwindow.h"

#include "platform/application.h"
#include "platform/fonts.h"
#include "widgets/aboutbox.h"

#include <QLabel>
#include <QPushButton>
#include <QShowEvent>

Tform_bqxx::Tform_bqxx(QWidget* parent) : widgets::FormWindow(parent) {
    setObjectName(QStringLiteral("form_bqxx"));
    setWindowFlags(Qt::Dialog | Qt::WindowCloseButtonHint | Qt::WindowTitleHint);
    setWindowTitle(QStringLiteral("版本信息"));
    resize(420, 220);

    widgets::AboutLook look;
    look.okText = QStringLiteral("确定&O");
    look.titleFont = platform::kaiFont();
    look.titleFont.setPointSize(18);
    look.titleFont.setBold(true);
    look.picturePanel = true;
    look.lines = {{QStringLiteral("最新更新(Build Date) ："), QStringLiteral("Label2"), QStringLiteral("2006-12-26"),
                   QStringLiteral("Label3")}};
    look.separator = true;
    const widgets::AboutParts parts = widgets::buildAbout(this, look);
    m_title = parts.title;
    connect(parts.ok, &QPushButton::clicked, this, &Tform_bqxx::BitBtn1Click);
}

void Tform_bqxx::showEvent(QShowEvent* event) {
    widgets::FormWindow::showEvent(event);
    // Spontaneous shows, such as restoring from minimised, leave the title label as it is.
    if (!event->spontaneous())
        m_title->setText(platform::Application::title());
}

void Tform_bqxx::BitBtn1Click() {
    close();
}
