/*
 * Reads and stores the row count of the line grids through GridRows on the sc connection. FormShow
 * shows the stored value, or 15 when none is stored. BitBtn1Click lets gridRowsRefusal veto the
 * typed text and otherwise stores it as an integer. SQL errors are shown as their text.
 */
#include "modulesettingswindow.h"

#include "datamodule.h"
#include "gridrows.h"
#include "modulewidgets.h"

#include "common/sql.h"
#include "platform/application.h"
#include "platform/dialogs.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace zelmar {
namespace {

// Shortcut to the data module, whose sc() connection holds the setting.
Tform_data& dm() {
    return Tform_data::instance();
}

} // namespace

Tform_bghs::Tform_bghs(QWidget* parent) : widgets::FormWindow(parent) {
    setObjectName(QStringLiteral("Tform_bghs"));
    setWindowTitle(QStringLiteral("系统配置"));
    resize(340, 150);
    m_rows = new QLineEdit(this);
    m_rows->setObjectName(QStringLiteral("Edit1"));
    auto* note = new QLabel(QStringLiteral("为保证系统正常运行，表格行\n数最少不少于15行。"), this);
    note->setEnabled(false);
    auto* ok = makeButton(QStringLiteral("确定&S"), QStringLiteral("BitBtn1"), this);
    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("配料单表格行数:"), this), 0, 0);
    grid->addWidget(m_rows, 0, 1);
    grid->addWidget(note, 1, 0, 1, 2);
    grid->addWidget(ok, 2, 1, Qt::AlignRight);
    platform::connectGuarded(ok, &QPushButton::clicked, this, &Tform_bghs::BitBtn1Click);
}

void Tform_bghs::FormShow() {
    setWindowTitle(QStringLiteral("系统配置"));
    try {
        const auto v = GridRows(dm().sc()).value();
        // An empty value means nothing is stored yet, so 15 is offered.
        m_rows->setText(v ? QString::number(*v) : QStringLiteral("15"));
    } catch (const sql::Error& e) {
        dialogs::error(this, e.text());
    }
}

void Tform_bghs::BitBtn1Click() {
    // A refusal is shown in a plain box and nothing is stored. The text is checked here, not
    // changed.
    if (const auto why = gridRowsRefusal(m_rows->text())) {
        plainBox(this, *why);
        return;
    }
    try {
        GridRows(dm().sc()).set(m_rows->text().trimmed().toInt());
        plainBox(this, QStringLiteral("配料单表格行数配置成功！"));
    } catch (const sql::Error& e) {
        dialogs::error(this, e.text());
    }
}

} // namespace zelmar
