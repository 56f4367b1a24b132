#include "adminui.h"

#include "platform/application.h"
#include "platform/dialogs.h"

#include <QLineEdit>
#include <QProgressBar>

namespace adminui {

filecopy::Progress progressOn(QProgressBar* bar) {
    return [bar](qint64 done, qint64 total) {
        // The bar counts in thousandths, since a file may be larger than an int can count.
        bar->setRange(0, 1000);
        bar->setValue(total > 0 ? int(done * 1000 / total) : 1000);
        bar->show();
        bar->repaint();
    };
}

void enterMovesTo(QLineEdit* from, QWidget* to) {
    QObject::connect(from, &QLineEdit::returnPressed, to, [to] { to->setFocus(); });
}

QString elided(const QWidget* label, const QString& text, int width) {
    return label->fontMetrics().elidedText(text, Qt::ElideMiddle, width);
}

} // namespace adminui
