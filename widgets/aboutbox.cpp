/*
 * Fills an about window from an AboutLook and returns its title label and OK button for the caller
 * to set and connect. The title sits either in a framed white panel beside a 64×64 picture block,
 * or centred with stretches above it and below the text lines. A line with no value becomes one
 * centred caption. A line with a value becomes a caption–value row pushed left by a stretch. A
 * separator rule and a button row end the column, and the layout is set on the window last.
 */
#include "aboutbox.h"

#include "formkit.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPalette>
#include <QPushButton>
#include <QVBoxLayout>

namespace widgets {

AboutParts buildAbout(QWidget* window, const AboutLook& look) {
    // An invalid colour leaves the palette alone. A set colour also turns the window text white.
    if (look.background.isValid()) {
        window->setAutoFillBackground(true);
        QPalette p = window->palette();
        p.setColor(QPalette::Window, look.background);
        p.setColor(QPalette::WindowText, Qt::white);
        window->setPalette(p);
    }
    AboutParts parts{nullptr, nullptr};
    auto* layout = new QVBoxLayout;
    if (look.picturePanel) {
        auto* panel = new QFrame(window);
        panel->setObjectName(QStringLiteral("Panel1"));
        panel->setFrameShape(QFrame::Panel);
        // The id selector keeps the white background on the panel alone, not on the labels inside
        // it.
        panel->setStyleSheet(QStringLiteral("#Panel1 { background: white; }"));
        auto* picture = new QLabel(panel);
        picture->setObjectName(QStringLiteral("Image1"));
        picture->setFixedSize(64, 64);
        picture->setStyleSheet(QStringLiteral("background: #1d4f91;"));
        parts.title = new QLabel(panel);
        auto* panelLayout = new QHBoxLayout(panel);
        panelLayout->addWidget(picture);
        panelLayout->addWidget(parts.title, 1);
        layout->addWidget(panel);
    } else {
        parts.title = new QLabel(window);
        parts.title->setAlignment(Qt::AlignCenter);
        // This stretch and the one added after the lines centre the title and lines vertically,
        // but only in the layout without the panel.
        layout->addStretch();
        layout->addWidget(parts.title);
    }
    parts.title->setObjectName(QStringLiteral("Label1"));
    parts.title->setFont(look.titleFont);

    for (const AboutLine& line : look.lines) {
        auto* caption = new QLabel(line.caption, window);
        if (!line.captionName.isEmpty())
            caption->setObjectName(line.captionName);
        // A line with no value is a centred heading with no value label.
        if (line.value.isEmpty()) {
            caption->setAlignment(Qt::AlignCenter);
            layout->addWidget(caption);
            continue;
        }
        auto* value = new QLabel(line.value, window);
        if (!line.valueName.isEmpty())
            value->setObjectName(line.valueName);
        auto* row = new QHBoxLayout;
        row->addWidget(caption);
        row->addWidget(value);
        row->addStretch();
        layout->addLayout(row);
    }
    if (!look.picturePanel)
        layout->addStretch();
    if (look.separator) {
        auto* rule = new QFrame(window);
        rule->setFrameShape(QFrame::HLine);
        layout->addWidget(rule);
    }
    parts.ok = button(look.okText, QStringLiteral("BitBtn1"), window);
    layout->addLayout(buttonRow({parts.ok}));
    // The layout is set only after every widget and row has been added to it.
    window->setLayout(layout);
    return parts;
}

} // namespace widgets
