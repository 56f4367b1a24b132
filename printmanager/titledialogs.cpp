/*
 * Two small designer dialogs: a picker of header placeholders shown as radio buttons three to a
 * row, and a one-line title input. The picker keeps its buttons in m_buttons, and chosen, choose
 * and reset all work on them by their text. 选取 accepts the picker. The title input is cleared and
 * focused each time it is shown, so a reused dialog starts empty.
 */
#include "titledialogs.h"

#include "widgets/windowplacement.h"

#include "designerrules.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace qxprinter {

Tform_bdzd::Tform_bdzd(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("form_bdzd"));
    setWindowTitle(QStringLiteral("标题"));
    auto* group = new QButtonGroup(this);
    auto* grid = new QGridLayout;
    int i = 0;
    // Buttons fill the grid row by row, three per row. The fifth placeholder (i = 4) goes to row
    // 1, column 1, and gets the object name RadioButton5.
    for (const auto& [text, field] : headerPlaceholders()) {
        auto* b = new QRadioButton(text, this);
        b->setObjectName(QStringLiteral("RadioButton%1").arg(i + 1));
        group->addButton(b);
        grid->addWidget(b, i / 3, i % 3);
        m_buttons << b;
        ++i;
    }
    auto* pick = new QPushButton(QStringLiteral("选取&S"), this);
    pick->setObjectName(QStringLiteral("BitBtn1"));
    auto* defaults = new QPushButton(QStringLiteral("系统默认"), this);
    defaults->setObjectName(QStringLiteral("BitBtn2"));
    // The system-default button is built and wired to reject, but it stays hidden, so only 选取
    // appears.
    defaults->hide();
    connect(pick, &QPushButton::clicked, this, &QDialog::accept);
    connect(defaults, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(pick);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);
    // The size is fixed only after the grid and button row are in the layout, so that sizeHint
    // covers them.
    setFixedSize(sizeHint());
    widgets::placeOnScreen(this);
}

// The buttons share one QButtonGroup, which is exclusive by default. The first checked button in
// grid order gives the result.
QString Tform_bdzd::chosen() const {
    for (QRadioButton* b : m_buttons)
        if (b->isChecked())
            return b->text();
    return {};
}

// Every button whose text matches is checked. A placeholder that matches no button leaves the
// current choice as it is.
void Tform_bdzd::choose(const QString& placeholder) {
    for (QRadioButton* b : m_buttons)
        if (b->text() == placeholder)
            b->setChecked(true);
}

void Tform_bdzd::reset() {
    for (QRadioButton* b : m_buttons) {
        b->setAutoExclusive(false);
        b->setChecked(false);
        b->setAutoExclusive(true);
    }
}

Tform_crlbt::Tform_crlbt(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("form_crlbt"));
    setWindowTitle(QStringLiteral("请插入标题"));
    m_edit = new QLineEdit(this);
    m_edit->setObjectName(QStringLiteral("Edit1"));
    auto* ok = new QPushButton(QStringLiteral("确定&S"), this);
    ok->setObjectName(QStringLiteral("BitBtn1"));
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(m_edit, 1);
    layout->addWidget(ok);
    // The width is pinned to 320 and only the height follows the layout, so the edit takes
    // whatever width the button leaves.
    setFixedSize(320, sizeHint().height());
    widgets::placeOnScreen(this, widgets::Placement::Centred);
}

// The base handler runs first. Clearing here, not in the constructor, empties text left over from
// the last use.
void Tform_crlbt::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    m_edit->clear();
    m_edit->setFocus();
}

} // namespace qxprinter
