/*
 * Builds the widgets the dialogs share: named buttons, password fields, a right-aligned button
 * row, a cursor guard, and a captioned grid that fills one row per call. fieldsWithOkCancel puts
 * that grid on the window, adds one row per pair, then places the button row across every column
 * beneath them.
 */
#include "formkit.h"

#include "platform/application.h"
#include "platform/dialogs.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace widgets {

QPushButton* button(const QString& text, const QString& objectName, QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(objectName);
    return b;
}

QLineEdit* passwordEdit(const QString& objectName, QWidget* parent, bool bold) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(objectName);
    e->setEchoMode(QLineEdit::Password);
    if (bold) {
        QFont f = e->font();
        f.setBold(true);
        e->setFont(f);
    }
    return e;
}

QHBoxLayout* buttonRow(const QList<QPushButton*>& buttons) {
    auto* row = new QHBoxLayout;
    // The stretch comes first, so it takes the spare width and pushes the buttons to the right
    // edge; an empty list leaves only the stretch.
    row->addStretch();
    for (QPushButton* b : buttons)
        row->addWidget(b);
    return row;
}

BusyCursor::BusyCursor(QWidget* over) : m_over(over) {
    if (m_over)
        m_over->setCursor(Qt::WaitCursor);
}

// Only the widget's own cursor is unset, so the one it inherits shows again; with no widget
// nothing changes.
BusyCursor::~BusyCursor() {
    if (m_over)
        m_over->unsetCursor();
}

void plainMessage(QWidget* parent, const QString& text) {
    dialogs::show(parent, platform::Application::title(), text, dialogs::Icon::None, dialogs::Buttons::Ok);
}

FormGrid::FormGrid(QGridLayout* grid, QWidget* captionParent, int columns)
    : m_grid(grid), m_captionParent(captionParent), m_columns(columns) {}

void FormGrid::row(const QString& caption, QWidget* field, QWidget* side) {
    m_grid->addWidget(new QLabel(caption, m_captionParent), m_row, 0);
    if (side) {
        // With a side control the field stops one column short and the side takes the last; with
        // columns = 3 the field has column 1 and the side column 2.
        m_grid->addWidget(field, m_row, 1, 1, m_columns - 2);
        m_grid->addWidget(side, m_row, m_columns - 1);
    } else {
        m_grid->addWidget(field, m_row, 1, 1, m_columns - 1);
    }
    ++m_row;
}

void FormGrid::across(QWidget* widget) {
    // Each call takes the next row, so captioned rows and across items stack in the order they are
    // added.
    m_grid->addWidget(widget, m_row++, 0, 1, m_columns);
}

void FormGrid::across(QLayout* layout) {
    m_grid->addLayout(layout, m_row++, 0, 1, m_columns);
}

OkCancel fieldsWithOkCancel(QWidget* window, const QList<QPair<QString, QWidget*>>& rows) {
    const OkCancel out{button(QStringLiteral("确定&A"), QStringLiteral("BitBtn1"), window),
                       button(QStringLiteral("取消&C"), QStringLiteral("BitBtn2"), window)};
    FormGrid form(new QGridLayout(window), window);
    for (const auto& [caption, field] : rows)
        form.row(caption, field);
    form.across(buttonRow({out.ok, out.cancel}));
    return out;
}

} // namespace widgets
