/*
 * The set chooser's window. `m_rows` holds the sets in grid order, and `currentRow` looks up the
 * selected one by grid index. 确定 resolves the server's login fragment, opens the set and its
 * sc_model file, then hands over to the login window and hides itself. Deleting a list entry and
 * entering a set as a network set both go confirm → reveal a password box → check the password →
 * act, each through its own group box that stays hidden until needed. Closing the window hides
 * every other visible top-level window and ends the program, and 新增 ends it too after starting
 * PLOVA.
 */
#include "setchooserwindow.h"

#include "datamodule.h"
#include "moduleloginwindow.h"
#include "modulewidgets.h"
#include "modulewindow.h"

#include "common/paths.h"
#include "common/sql.h"
#include "platform/application.h"
#include "platform/dialogs.h"
#include "platform/launcher.h"
#include "widgets/formkit.h"
#include "widgets/windowplacement.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QShowEvent>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace zelmar {

using widgets::button;
using widgets::passwordEdit;

Tform_ztgl::Tform_ztgl(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("form_ztgl"));
    resize(460, 330);
    widgets::placeOnScreen(this, widgets::Placement::Centred);

    // The second column stretches to fill the grid's remaining width.
    m_grid = listGrid(this, {QStringLiteral("帐套名称"), QStringLiteral("服务器名称")}, {150, 180});
    m_grid->horizontalHeader()->setStretchLastSection(true);
    m_grid->setContextMenuPolicy(Qt::CustomContextMenu);

    m_menu = new QMenu(this);
    QAction* n1 = m_menu->addAction(QStringLiteral("将此帐套增加为网络帐套"));
    n1->setObjectName(QStringLiteral("N1"));
    platform::connectGuarded(n1, &QAction::triggered, this, &Tform_ztgl::N1Click);
    // The menu opens at the clicked point. The point is mapped from the viewport, because that is
    // where the grid reports context-menu positions.
    connect(m_grid, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { m_menu->popup(m_grid->viewport()->mapToGlobal(pos)); });

    m_ok = button(QStringLiteral("确定&A"), QStringLiteral("BitBtn1"), this);
    auto* cancel = button(QStringLiteral("取消&C"), QStringLiteral("BitBtn2"), this);
    auto* add = button(QStringLiteral("新增&N"), QStringLiteral("BitBtn3"), this);
    m_delete = button(QStringLiteral("删除&D"), QStringLiteral("BitBtn4"), this);

    m_deleteBox = new QGroupBox(QStringLiteral("删除口令"), this);
    m_deleteBox->setObjectName(QStringLiteral("GroupBox1"));
    m_deletePassword = passwordEdit(QStringLiteral("Edit1"), m_deleteBox);
    m_deleteOk = button(QStringLiteral("删除&D"), QStringLiteral("BitBtn5"), m_deleteBox);
    auto* deleteCancel = button(QStringLiteral(" 取消&Z"), QStringLiteral("BitBtn6"), m_deleteBox);
    auto* dl = new QHBoxLayout(m_deleteBox);
    dl->addWidget(m_deletePassword, 1);
    dl->addWidget(m_deleteOk);
    dl->addWidget(deleteCancel);
    // Stays hidden until 删除 is confirmed. The network box below works the same way through the
    // context menu.
    m_deleteBox->hide();

    m_netBox = new QGroupBox(QStringLiteral("帐套口令"), this);
    m_netBox->setObjectName(QStringLiteral("GroupBox2"));
    m_netPassword = passwordEdit(QStringLiteral("Edit2"), m_netBox);
    m_netOk = button(QStringLiteral("确定&S"), QStringLiteral("BitBtn7"), m_netBox);
    auto* netCancel = button(QStringLiteral(" 取消&X"), QStringLiteral("BitBtn8"), m_netBox);
    auto* nl = new QHBoxLayout(m_netBox);
    nl->addWidget(m_netPassword, 1);
    nl->addWidget(m_netOk);
    nl->addWidget(netCancel);
    m_netBox->hide();

    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {m_ok, cancel, add, m_delete})
        buttons->addWidget(b);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_grid, 1);
    layout->addWidget(m_deleteBox);
    layout->addWidget(m_netBox);
    layout->addLayout(buttons);

    platform::connectGuarded(m_ok, &QPushButton::clicked, this, &Tform_ztgl::BitBtn1Click);
    platform::connectGuarded(cancel, &QPushButton::clicked, this, &Tform_ztgl::BitBtn2Click);
    platform::connectGuarded(add, &QPushButton::clicked, this, &Tform_ztgl::BitBtn3Click);
    platform::connectGuarded(m_delete, &QPushButton::clicked, this, &Tform_ztgl::BitBtn4Click);
    platform::connectGuarded(m_deleteOk, &QPushButton::clicked, this, &Tform_ztgl::BitBtn5Click);
    platform::connectGuarded(deleteCancel, &QPushButton::clicked, this, &Tform_ztgl::BitBtn6Click);
    platform::connectGuarded(m_netOk, &QPushButton::clicked, this, &Tform_ztgl::BitBtn7Click);
    platform::connectGuarded(netCancel, &QPushButton::clicked, this, &Tform_ztgl::BitBtn8Click);
}

// Returns null for an out-of-range index as well as an empty list, so every handler here checks
// before using the row.
const SetRow* Tform_ztgl::currentRow() const {
    const int row = m_grid->currentRow();
    if (row < 0 || row >= m_rows.size())
        return nullptr;
    return &m_rows.at(row);
}

void Tform_ztgl::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Spontaneous shows come from the window system, for example restoring the window. Only the
    // first show the program itself triggers lists the sets, so the list is read once.
    if (!event->spontaneous() && !m_listed) {
        m_listed = true;
        // The program's first window would open behind whatever window of another program the clerk works in: it
        // asks for the front and the focus once shown, leaving the focus to a message of its own showing by then.
        if (!QApplication::activeWindow())
            QTimer::singleShot(0, this, [this] {
                // The window may have been hidden in the meantime, for example after 确定. In that
                // case it does not come forward.
                if (!isVisible())
                    return;
                raise();
                QWidget* front = QApplication::activeModalWidget() ? QApplication::activeModalWidget() : this;
                front->raise();
                front->activateWindow();
            });
        FormShow();
    }
}

void Tform_ztgl::fill() {
    // `list()` runs before the assignment, so if reading fails, `m_rows` and the grid keep what
    // they showed.
    m_rows = SetChooser(Tform_data::instance().system()).list();
    m_grid->setRowCount(int(m_rows.size()));
    for (int i = 0; i < m_rows.size(); ++i) {
        m_grid->setItem(i, 0, new QTableWidgetItem(m_rows.at(i).ztmc));
        m_grid->setItem(i, 1, new QTableWidgetItem(m_rows.at(i).zjmc));
    }
    // Selects the first row so that `currentRow` is non-null whenever the list has entries.
    if (!m_rows.isEmpty())
        m_grid->setCurrentCell(0, 0);
}

void Tform_ztgl::FormShow() {
    setWindowTitle(applicationTitle() + QStringLiteral("【帐套管理】"));
    try {
        SetChooser chooser(Tform_data::instance().system());
        // The inner catch lets a failed merge pass silently, while a failure in `fill` below marks
        // the list as unreadable.
        try {
            chooser.carryPlovaSets();
        } catch (const sql::Error&) {
            // PLOVA's file is its own: an unreadable one leaves the list as KORVEX keeps it
        }
        fill();
    } catch (const sql::Error&) {
        setListUnreadable(this);
        // Returns before enabling anything, so the buttons keep their state from the constructor.
        return;
    }
    // With no sets, 确定 and 删除 stay disabled, so their handlers are only reachable while a row
    // exists.
    const bool any = !m_rows.isEmpty();
    m_ok->setEnabled(any);
    m_delete->setEnabled(any);
    if (!any) {
        dialogs::beep();
        dialogs::information(this, QStringLiteral("系统现在无可用帐套，请先创建帐套以后再登录系统!"),
                             QStringLiteral("系统提示"));
    }
}

void Tform_ztgl::BitBtn1Click() {
    const SetRow* row = currentRow();
    if (!row)
        return;
    try {
        const auto fragment = SetChooser(Tform_data::instance().system()).loginFragment(row->zjmc);
        // A server without a path row cannot be connected to, so the window stays open and shows
        // the message naming that server.
        if (!fragment) {
            dialogs::show(this, applicationTitle(), SetChooser::unavailableText(row->zjmc), dialogs::Icon::None,
                          dialogs::Buttons::Ok);
            return;
        }
        Tform_data& data = Tform_data::instance();
        // These steps run in order: the server set first, then its sc_model file, and only then
        // the session record. A failure at any step shows the fatal message and leaves the window
        // as it was.
        data.setServerSet(row->zjmc, *fragment, row->ztmc);
        data.openScModel();
        Session::instance().setOpenedSet(row->zjmc, row->ztmc);
    } catch (const sql::Error&) {
        dialogs::beep();
        dialogs::error(this, QStringLiteral("无法预知的严重系统错误!!"), QStringLiteral("严重错误"));
        return;
    }
    // Reached only after every step above has succeeded. The window hides rather than closes,
    // because closing would end the program.
    if (Tform_user* login = loginWindow())
        login->startLogin();
    hide();
}

void Tform_ztgl::BitBtn2Click() {
    close();
}

void Tform_ztgl::BitBtn3Click() {
    const QString folder = paths::programFolder();
    // Starts PLOVA with the program folder as its working directory, then closes the chooser,
    // which ends this program.
    launcher::start({folder + QStringLiteral("/PLOVA"), {}, folder});
    close();
}

void Tform_ztgl::BitBtn4Click() {
    const SetRow* row = currentRow();
    if (!row)
        return;
    // Confirming only reveals the password box. The entry is actually removed later, by 删除 inside
    // the box.
    if (!dialogs::confirm(this, QStringLiteral("你确定要删除帐套名称为【") + row->ztmc +
                                    QStringLiteral("】的帐套在列表中的记录吗？")))
        return;
    dialogs::beep();
    m_deletePassword->clear();
    m_deleteBox->show();
    m_deletePassword->setFocus();
}

void Tform_ztgl::BitBtn5Click() {
    const SetRow* row = currentRow();
    // If the selection has gone, the box is hidden and nothing is deleted.
    if (!row) {
        m_deleteBox->hide();
        return;
    }
    const QString title = QStringLiteral("删除帐套");
    // A wrong password keeps the box open with the focus back in the field, so the user can try
    // again.
    if (!SetChooser::passwordMatches(*row, m_deletePassword->text())) {
        dialogs::beep();
        dialogs::error(this, QStringLiteral("帐套口令错误"), title);
        m_deletePassword->setFocus();
        return;
    }
    try {
        {
            // The inner scope ends before the message is shown, so the busy cursor is gone while
            // the dialog is up.
            BusyCursor busy(m_deleteOk);
            SetChooser(Tform_data::instance().system()).removeRow(*row);
        }
        dialogs::information(this, QStringLiteral("此帐套在帐套列表中已成功被删除"), title);
    } catch (const sql::Error&) {
        dialogs::information(this, QStringLiteral(" 帐套删除错误"), title);
    }
    // Runs after both success and failure: the box hides and the list is read again.
    m_deleteBox->hide();
    try {
        fill();
    } catch (const sql::Error&) {
        // the list stays as shown
    }
}

void Tform_ztgl::BitBtn6Click() {
    m_deleteBox->hide();
}

void Tform_ztgl::N1Click() {
    const SetRow* row = currentRow();
    if (!row)
        return;
    // Compares against the same "是" that `enterAsNetworkSet` writes to `net`.
    if (row->net == QStringLiteral("是")) {
        dialogs::show(this, applicationTitle(), QStringLiteral("此帐套已是网络帐套！"), dialogs::Icon::None,
                      dialogs::Buttons::Ok);
        return;
    }
    if (!dialogs::confirm(this, QStringLiteral("你确定要将帐套名称为【") + row->ztmc +
                                    QStringLiteral("】增加为网络帐套吗？")))
        return;
    dialogs::beep();
    m_netPassword->clear();
    m_netBox->show();
    m_netPassword->setFocus();
}

void Tform_ztgl::BitBtn7Click() {
    const SetRow* row = currentRow();
    if (!row) {
        m_netBox->hide();
        return;
    }
    if (!SetChooser::passwordMatches(*row, m_netPassword->text())) {
        dialogs::beep();
        dialogs::error(this, QStringLiteral("帐套口令错误"), QStringLiteral("提示"));
        m_netPassword->setFocus();
        return;
    }
    try {
        {
            BusyCursor busy(m_netOk);
            SetChooser(Tform_data::instance().system()).enterAsNetworkSet(*row);
        }
        // Updates the cached row to match the system database, so choosing the menu again reports
        // it as already a network set without re-reading the list.
        m_rows[m_grid->currentRow()].net = QStringLiteral("是");
        dialogs::information(this, QStringLiteral("此帐套已成功的增加为网络帐套"));
    } catch (const sql::Error&) {
        dialogs::information(this, QStringLiteral(" 增加为网络帐套出错"));
    }
    m_netBox->hide();
}

void Tform_ztgl::BitBtn8Click() {
    m_netBox->hide();
}

void Tform_ztgl::closeEvent(QCloseEvent* event) {
    QWidget::closeEvent(event);
    // Hiding the other windows or ending the program can bring a close back here, and `m_ending`
    // makes that second pass return at once.
    if (m_ending)
        return;
    m_ending = true;
    // Every other window of the run goes with it.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w != this && w->isVisible())
            w->hide();
    endProgram();
}

Tform_ztgl* chooser() {
    return forms::get<Tform_ztgl>();
}

} // namespace zelmar
