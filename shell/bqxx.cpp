/*
 * Builds the version-information dialog: a white panel with a square colour block and a large bold
 * title, a build-date row, a dividing line and an OK button. The title is filled from
 * platform::Application::title() on each show the program triggers, not in the constructor. OK
 * only closes the dialog.
 */
#include "bqxx.h"

#include "platform/application.h"
#include "platform/fonts.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

Tform_bqxx::Tform_bqxx(QWidget* parent) : KWindow(parent) {
    setObjectName(QStringLiteral("form_bqxx"));
    // Qt::Dialog with only title and close hints, so no minimize or maximize button.
    setWindowFlags(Qt::Dialog | Qt::WindowCloseButtonHint | Qt::WindowTitleHint);
    setWindowTitle(QStringLiteral("版本信息"));
    resize(420, 220);

    auto* panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("Panel1"));
    panel->setFrameShape(QFrame::Panel);
    // The #Panel1 id selector matches only this frame, so its child labels do not pick up the
    // white background rule as their own.
    panel->setStyleSheet(QStringLiteral("#Panel1 { background: white; }"));
    auto* picture = new QLabel(panel);
    picture->setObjectName(QStringLiteral("Image1"));
    picture->setFixedSize(64, 64);
    // A fixed 64 by 64 block of plain colour; no picture is loaded into the label.
    picture->setStyleSheet(QStringLiteral("background: #1d4f91;"));
    m_title = new QLabel(panel);
    m_title->setObjectName(QStringLiteral("Label1"));
    QFont big = platform::kaiFont();
    big.setPointSize(18);
    big.setBold(true);
    m_title->setFont(big);
    auto* panelLayout = new QHBoxLayout(panel);
    panelLayout->addWidget(picture);
    // Stretch 1 hands the remaining panel width to the title.
    panelLayout->addWidget(m_title, 1);

    auto* build = new QHBoxLayout;
    auto* buildLabel = new QLabel(QStringLiteral("最新更新(Build Date) ："), this);
    buildLabel->setObjectName(QStringLiteral("Label2"));
    auto* buildDate = new QLabel(QStringLiteral("2006-12-26"), this);
    buildDate->setObjectName(QStringLiteral("Label3"));
    build->addWidget(buildLabel);
    build->addWidget(buildDate);
    build->addStretch();
    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    auto* ok = new QPushButton(QStringLiteral("确定&O"), this);
    ok->setObjectName(QStringLiteral("BitBtn1"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(panel);
    layout->addLayout(build);
    layout->addWidget(line);
    layout->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, &Tform_bqxx::BitBtn1Click);
}

void Tform_bqxx::showEvent(QShowEvent* event) {
    KWindow::showEvent(event);
    // Spontaneous shows, such as restoring from minimized, skip this, so the title is only
    // refreshed when the program shows the dialog.
    if (!event->spontaneous())
        m_title->setText(platform::Application::title());
}

void Tform_bqxx::BitBtn1Click() {
    close();
}
