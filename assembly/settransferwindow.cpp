/*
 * Runs the 帐套转换 window: it lists the account sets from the system database, lets the user pick a
 * source and a target name from the grid, and hands the pair to SetTransfer on the module
 * database. FormShow fills m_rows and the grid. BitBtn7Click and BitBtn8Click copy the current row
 * into the two read-only fields, and BitBtn7Click also keeps that row's server. BitBtn1Click
 * checks the pair, asks for confirmation and runs the transfer, opening the source server only if
 * the transfer calls for it.
 */
#include "settransferwindow.h"

#include "datamodule.h"
#include "modulewidgets.h"
#include "setchooser.h"

#include "common/failure.h"
#include "common/pgadmin.h"
#include "common/sql.h"
#include "platform/application.h"
#include "platform/dialogs.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScopeGuard>
#include <QTableWidget>
#include <QVBoxLayout>
#include <optional>

namespace zelmar {
namespace {

Tform_data& dm() {
    return Tform_data::instance();
}

} // namespace

Tform_ztzh::Tform_ztzh(QWidget* parent) : widgets::FormWindow(parent) {
    setObjectName(QStringLiteral("Tform_ztzh"));
    resize(460, 380);
    m_grid = listGrid(this, {QStringLiteral("账套编号"), QStringLiteral("账套名称")}, {120, 222});
    m_grid->setContextMenuPolicy(Qt::CustomContextMenu);
    // The menu's two actions run the same slots as the two buttons below the grid, so either one
    // picks the source or the target.
    auto* menu = new QMenu(this);
    QAction* n1 = menu->addAction(QStringLiteral("作为转出帐套"));
    n1->setObjectName(QStringLiteral("N1"));
    QAction* n2 = menu->addAction(QStringLiteral("作为转入帐套"));
    n2->setObjectName(QStringLiteral("N2"));
    platform::connectGuarded(n1, &QAction::triggered, this, &Tform_ztzh::BitBtn7Click);
    platform::connectGuarded(n2, &QAction::triggered, this, &Tform_ztzh::BitBtn8Click);
    // The position arrives in the viewport's coordinates, so it is mapped from the viewport, not
    // from the grid, before the menu pops up.
    connect(m_grid, &QWidget::customContextMenuRequested, this,
            [this, menu](const QPoint& pos) { menu->popup(m_grid->viewport()->mapToGlobal(pos)); });
    m_from = new QLineEdit(this);
    m_from->setObjectName(QStringLiteral("Edit2"));
    // Names can be set only from the grid, so every name that reaches the transfer is one listed
    // in m_rows.
    m_from->setReadOnly(true);
    m_to = new QLineEdit(this);
    m_to->setObjectName(QStringLiteral("Edit3"));
    m_to->setReadOnly(true);
    auto* out = makeButton(QStringLiteral("数据转出帐套&G"), QStringLiteral("BitBtn7"), this);
    auto* in = makeButton(QStringLiteral("数据转入帐套&R"), QStringLiteral("BitBtn8"), this);
    m_convert = makeButton(QStringLiteral("转换&A"), QStringLiteral("BitBtn1"), this);
    auto* cancel = makeButton(QStringLiteral("取消&C"), QStringLiteral("BitBtn2"), this);
    auto* fields = new QGridLayout;
    fields->addWidget(m_from, 0, 0);
    fields->addWidget(out, 0, 1);
    fields->addWidget(m_to, 1, 0);
    fields->addWidget(in, 1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_convert);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_grid, 1);
    layout->addLayout(fields);
    layout->addLayout(buttons);
    platform::connectGuarded(out, &QPushButton::clicked, this, &Tform_ztzh::BitBtn7Click);
    platform::connectGuarded(in, &QPushButton::clicked, this, &Tform_ztzh::BitBtn8Click);
    platform::connectGuarded(m_convert, &QPushButton::clicked, this, &Tform_ztzh::BitBtn1Click);
    connect(cancel, &QPushButton::clicked, this, &QWidget::close);
}

// An empty name comes back when no row is current (-1) or the row lies past m_rows; refusal then
// reports that name as empty.
QString Tform_ztzh::currentName() const {
    const int r = m_grid->currentRow();
    return r >= 0 && r < m_rows.size() ? m_rows.at(r).ztmc : QString();
}

// Both fields are cleared on every show, so a pair chosen earlier does not carry over to a fresh
// list.
void Tform_ztzh::FormShow() {
    m_from->clear();
    m_to->clear();
    setWindowTitle(applicationTitle() + QStringLiteral("【帐套管理】"));
    try {
        m_rows = SetTransfer::listSets(dm().system());
    } catch (const sql::Error&) {
        setListUnreadable(this);
        return;
    }
    m_grid->setRowCount(int(m_rows.size()));
    for (int i = 0; i < m_rows.size(); ++i) {
        m_grid->setItem(i, 0, new QTableWidgetItem(m_rows.at(i).ztbh));
        m_grid->setItem(i, 1, new QTableWidgetItem(m_rows.at(i).ztmc));
    }
    if (!m_rows.isEmpty())
        m_grid->setCurrentCell(0, 0);
    // Only the first listed row is checked: if it has an empty bclj, or the list is empty, 转换 is
    // disabled and the user is told there is no usable set.
    const bool usable = !m_rows.isEmpty() && !m_rows.first().bclj.isEmpty();
    m_convert->setEnabled(usable);
    if (!usable) {
        dialogs::beep();
        dialogs::information(this, QStringLiteral("系统现在无可用帐套，请先创建帐套以后再进行帐套转换!"),
                             QStringLiteral("系统提示"));
    }
}

void Tform_ztzh::BitBtn7Click() {
    m_from->setText(currentName());
    const int r = m_grid->currentRow();
    // The server comes from the same row as the name, so the two always describe one set.
    m_fromServer = r >= 0 && r < m_rows.size() ? m_rows.at(r).zjmc : QString();
}

void Tform_ztzh::BitBtn8Click() {
    m_to->setText(currentName());
}

void Tform_ztzh::BitBtn1Click() {
    if (const auto why = SetTransfer::refusal(m_from->text(), m_to->text())) {
        plainBox(this, *why);
        return;
    }
    if (!dialogs::ask(this, QStringLiteral("帐套转换后，原帐套内容将不存在，你确定要转换当前帐套吗？")))
        return;
    // The set the documents leave, reached only when the transfer must ask it about saves between their commits.
    std::optional<pgadmin::Connection> source;
    const auto openSource = [&]() -> QSqlDatabase {
        // An empty server, or one SetChooser gives no login for, makes the lambda throw instead of
        // opening anything.
        const auto fragment =
            m_fromServer.isEmpty() ? std::nullopt : SetChooser(dm().system()).loginFragment(m_fromServer);
        if (!fragment)
            throw sql::Error(SetChooser::unavailableText(m_fromServer));
        source.emplace(m_fromServer, *fragment, m_from->text());
        return source->db();
    };
    try {
        {
            // The transfer may wait for a save of the set in flight: the question goes from the screen first, and
            // the wait shows the wait cursor until the transfer is done.
            QApplication::setOverrideCursor(Qt::WaitCursor);
            const auto restore = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
            // Pending paint events run, but user input is held back, so the confirmation box is
            // cleared from the screen and no clicks reach the window during the wait.
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            SetTransfer(dm().sc()).transfer(m_from->text(), m_to->text(), openSource);
        }
        // This box sits outside the cursor scope, so the wait cursor is already restored when it
        // shows.
        plainBox(this, QStringLiteral("帐套数据转换成功！"));
    } catch (const Failure& e) {
        dialogs::beep();
        dialogs::error(this, QStringLiteral("帐套数据转换出错!!\n") + e.text());
    }
}

} // namespace zelmar
