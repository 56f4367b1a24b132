#pragma once
#include <QColor>
#include <QFont>
#include <QList>
#include <QString>

class QLabel;
class QPushButton;
class QWidget;

// The version window's content: the program's title (its text set when the window shows), the lines under it and
// 确定 at the bottom right. Each program gives its own look and texts; its window closes on 确定.
namespace widgets {

struct AboutLine {
    QString caption, captionName; // "最新更新(Build Date) ：", "Label2"
    QString value, valueName;     // "2006-12-26", "Label3"; a centred line has only its caption
};

struct AboutLook {
    QString okText; // "确定&O"
    QFont titleFont;
    // The title on a white framed panel beside the program's picture; otherwise centred with its lines.
    bool picturePanel = false;
    QColor background; // the window's colour (with white text); none keeps the style's
    QList<AboutLine> lines;
    bool separator = false; // a rule above 确定
};

struct AboutParts {
    QLabel* title; // "Label1"
    QPushButton* ok; // "BitBtn1"
};

// Builds the content into `window`, which must not have a layout yet.
AboutParts buildAbout(QWidget* window, const AboutLook& look);

} // namespace widgets
