/*
 * Builds the shared parts of a record dialog and hands each one back as a struct of raw pointers
 * for the dialog to lay out. codeNameRow and saveQuit return row layouts that have no parent, so
 * the caller must add them to one of its own layouts. recordPages finds its pages again through
 * their form layouts. EnterOrder is an event filter that moves the focus along a fixed list of
 * widgets.
 */
#include "recordform.h"

#include "formkit.h"

#include <QFont>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

namespace widgets {

CodeNameRow codeNameRow(QWidget* window, const QString& codeCaption, const QString& nameCaption, int codeWidth,
                        QLineEdit* name) {
    // The labels belong to the window right away. The name field is added with stretch 1, so it
    // alone takes the row's spare width.
    CodeNameRow r{new QHBoxLayout, new QLabel(codeCaption, window), new QLabel(window),
                  new QLabel(nameCaption, window)};
    r.codeCaption->setObjectName(QStringLiteral("Label1"));
    r.code->setObjectName(QStringLiteral("Label3"));
    // Starts from the label's own font, so only the weight changes.
    QFont bold = r.code->font();
    bold.setBold(true);
    r.code->setFont(bold);
    r.code->setMinimumWidth(codeWidth);
    r.nameCaption->setObjectName(QStringLiteral("Label2"));
    r.row->addWidget(r.codeCaption);
    r.row->addWidget(r.code);
    r.row->addWidget(r.nameCaption);
    r.row->addWidget(name, 1);
    return r;
}

RecordPages recordPages(QWidget* window) {
    auto* pages = new QTabWidget(window);
    pages->setObjectName(QStringLiteral("PageControl1"));
    auto* basic = new QWidget(pages);
    auto* detail = new QWidget(pages);
    // Each form layout is installed on its page as it is made; basicPage() and detailPage() rely
    // on this to get the page back.
    RecordPages r{pages, new QFormLayout(basic), new QFormLayout(detail)};
    pages->addTab(basic, QStringLiteral("基本信息"));
    pages->addTab(detail, QStringLiteral("详细信息"));
    return r;
}

QWidget* RecordPages::basicPage() const {
    return basic->parentWidget();
}

QWidget* RecordPages::detailPage() const {
    return detail->parentWidget();
}

SaveQuit saveQuit(QWidget* window, const QString& saveCaption) {
    QPushButton* save = button(saveCaption, QStringLiteral("BitBtn1"), window);
    QPushButton* quit = button(QStringLiteral("退出&X"), QStringLiteral("BitBtn2"), window);
    return {buttonRow({save, quit}), save, quit};
}

// The last widget gets no filter, so its Enter reaches it untouched.
EnterOrder::EnterOrder(QObject* owner, const QList<QWidget*>& order) : QObject(owner), m_order(order) {
    for (int i = 0; i + 1 < m_order.size(); ++i)
        m_order.at(i)->installEventFilter(this);
}

bool EnterOrder::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // With order {a, b, c}: Enter in a gives b, Enter in b gives c. Both Return and the
        // keypad's Enter count, and the event is consumed, so the widget left behind never sees
        // that Enter.
        const int at = m_order.indexOf(static_cast<QWidget*>(watched));
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && at >= 0 && at + 1 < m_order.size()) {
            QWidget* next = m_order.at(at + 1);
            // Runs before setFocus, so whatever it changes (such as the current page) is in place
            // when the focus moves.
            if (m_before)
                m_before(next);
            next->setFocus();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace widgets
