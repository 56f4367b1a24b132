/*
 * Builds a two-tab page. The first tab takes server, database, set name and a password typed
 * twice, to create a new set or restore the sample set. The second lists the server's network sets
 * in a grid, with buttons to take or delete one. All work goes through servertools::ServerSets,
 * built per action over the sysbase connection that sysbase() opens on first use and keeps in
 * m_sysbase. m_sets mirrors the grid rows so currentSet can map the current row back to a set.
 * Deleting takes two steps: BitBtn3Click confirms and shows the password box, and BitBtn5Click
 * checks the password and drops the set.
 */
#include "createsetpage.h"

#include "plovawindows.h"
#include "server.h"
#include "toolui.h"

#include "common/pgadmin.h"
#include "common/sql.h"
#include "platform/application.h"
#include "platform/dialogs.h"
#include "widgets/windowplacement.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QShowEvent>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace plova {
namespace {

const QString kNewSetTitle = QStringLiteral("新增帐套");
const QString kSetsTitle = QStringLiteral("新增账套");
const QString kDeleteTitle = QStringLiteral("删除帐套");

// The object name matters: BitBtn1Click finds the field a refusal names with findChild. An empty
// hint leaves no tooltip.
QPushButton* button(QWidget* parent, const QString& name, const QString& text, const QString& hint = QString()) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    if (!hint.isEmpty())
        b->setToolTip(hint);
    return b;
}

QLineEdit* edit(QWidget* parent, const QString& name, bool masked = false) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    if (masked)
        e->setEchoMode(QLineEdit::Password);
    return e;
}

} // namespace

Tform_xzzt::Tform_xzzt(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("form_xzzt"));
    resize(480, 360);
    widgets::placeOnScreen(this);
    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("PageControl1"));

    auto* newPage = new QWidget;
    m_server = edit(newPage, QStringLiteral("Edit1"));
    // Filled only through setServer; the user cannot edit it here.
    m_server->setEnabled(false);
    m_database = edit(newPage, QStringLiteral("Edit5"));
    m_setName = edit(newPage, QStringLiteral("Edit2"));
    m_password = edit(newPage, QStringLiteral("Edit6"), true);
    m_passwordAgain = edit(newPage, QStringLiteral("Edit4"), true);
    m_network = new QCheckBox(QStringLiteral("网络帐套"), newPage);
    m_network->setObjectName(QStringLiteral("CheckBox1"));
    m_network->setToolTip(QStringLiteral("将新增帐套作为网络帐套使用"));
    m_network->setChecked(true);
    m_create = button(newPage, QStringLiteral("BitBtn1"), QStringLiteral("创建新帐套&A"));
    m_sample = button(newPage, QStringLiteral("BitBtn4"), QStringLiteral("创建例子帐套&S"),
                      QStringLiteral("创建软件自带的示范账套"));
    auto* databaseRow = new QHBoxLayout;
    databaseRow->addWidget(m_database, 1);
    databaseRow->addWidget(new QLabel(QStringLiteral("（英文）"), newPage));
    auto* newFields = new QFormLayout;
    newFields->addRow(QStringLiteral("服务器名称："), m_server);
    newFields->addRow(QStringLiteral("数据库名称："), databaseRow);
    newFields->addRow(QStringLiteral("帐套名称："), m_setName);
    newFields->addRow(QStringLiteral("帐套口令："), m_password);
    newFields->addRow(QStringLiteral("口令校验："), m_passwordAgain);
    newFields->addRow(m_network);
    auto* newButtons = new QHBoxLayout;
    newButtons->addStretch();
    newButtons->addWidget(m_create);
    newButtons->addWidget(m_sample);
    auto* newLayout = new QVBoxLayout(newPage);
    newLayout->addLayout(newFields);
    newLayout->addStretch();
    newLayout->addLayout(newButtons);
    m_pages->addTab(newPage, QStringLiteral("新增帐套"));

    auto* netPage = new QWidget;
    // Column 0 shows ztmc and column 1 ztbh. The grid is read-only and selects single whole rows,
    // so currentRow names one set.
    m_grid = new QTableWidget(0, 2, netPage);
    m_grid->setObjectName(QStringLiteral("DBGrid1"));
    m_grid->setHorizontalHeaderLabels({QStringLiteral("帐套名称"), QStringLiteral("数据库名称")});
    m_grid->setColumnWidth(0, 160);
    m_grid->setColumnWidth(1, 85);
    m_grid->horizontalHeader()->setStretchLastSection(true);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_take = button(netPage, QStringLiteral("BitBtn2"), QStringLiteral("选择网络帐套&N"),
                    QStringLiteral("将此网络帐套选择为本地应用帐套"));
    m_delete =
        button(netPage, QStringLiteral("BitBtn3"), QStringLiteral("删除网络帐套&A"), QStringLiteral("删除此网络帐套"));
    m_deleteBox = new QGroupBox(QStringLiteral("删除口令"), netPage);
    m_deleteBox->setObjectName(QStringLiteral("GroupBox1"));
    m_deletePassword = edit(m_deleteBox, QStringLiteral("Edit3"), true);
    m_deleteOk = button(m_deleteBox, QStringLiteral("BitBtn5"), QStringLiteral("删除&D"));
    m_deleteCancel = button(m_deleteBox, QStringLiteral("BitBtn6"), QStringLiteral("取消&C"));
    auto* boxLayout = new QHBoxLayout(m_deleteBox);
    boxLayout->addWidget(m_deletePassword, 1);
    boxLayout->addWidget(m_deleteOk);
    boxLayout->addWidget(m_deleteCancel);
    // The password box appears only after BitBtn3Click's confirmation. It is hidden again on
    // cancel, after each delete attempt and on each program-driven show.
    m_deleteBox->hide();
    auto* netButtons = new QVBoxLayout;
    netButtons->addWidget(m_take);
    netButtons->addWidget(m_delete);
    netButtons->addStretch();
    auto* netTop = new QHBoxLayout;
    netTop->addWidget(m_grid, 1);
    netTop->addLayout(netButtons);
    auto* netLayout = new QVBoxLayout(netPage);
    netLayout->addLayout(netTop, 1);
    netLayout->addWidget(m_deleteBox);
    m_pages->addTab(netPage, QStringLiteral("网络帐套"));

    auto* help = button(this, QStringLiteral("BitBtn9"), QStringLiteral("帮助&H"));
    auto* back = button(this, QStringLiteral("BitBtn7"), QStringLiteral("上一步&P"));
    auto* exit = button(this, QStringLiteral("BitBtn8"), QStringLiteral("退出&X"));
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(help);
    bottom->addStretch();
    bottom->addWidget(back);
    bottom->addWidget(exit);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_pages, 1);
    layout->addLayout(bottom);

    connect(m_create, &QPushButton::clicked, this, &Tform_xzzt::BitBtn1Click);
    connect(m_sample, &QPushButton::clicked, this, &Tform_xzzt::BitBtn4Click);
    connect(m_pages, &QTabWidget::currentChanged, this, &Tform_xzzt::PageControl1Change);
    connect(m_take, &QPushButton::clicked, this, &Tform_xzzt::BitBtn2Click);
    connect(m_delete, &QPushButton::clicked, this, &Tform_xzzt::BitBtn3Click);
    connect(m_deleteOk, &QPushButton::clicked, this, &Tform_xzzt::BitBtn5Click);
    connect(m_deleteCancel, &QPushButton::clicked, this, &Tform_xzzt::BitBtn6Click);
    connect(back, &QPushButton::clicked, this, &Tform_xzzt::BitBtn7Click);
    connect(exit, &QPushButton::clicked, this, &Tform_xzzt::BitBtn8Click);
    connect(help, &QPushButton::clicked, this, &Tform_xzzt::BitBtn9Click);
    // Enter moves on to the next field.
    for (QLineEdit* e : {m_server, m_database, m_setName, m_password, m_passwordAgain})
        connect(e, &QLineEdit::returnPressed, this, [this] { focusNextChild(); });
}

// The file at sysbasePath is opened only while m_sysbase is closed. If opening throws, m_sysbase
// is not assigned, so the next call tries again.
QSqlDatabase Tform_xzzt::sysbase() {
    if (!m_sysbase.isOpen())
        m_sysbase = SqliteFile::open(sysbasePath());
    return m_sysbase.db();
}

void Tform_xzzt::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (event->spontaneous())
        return;
    setWindowTitle(QStringLiteral("创建帐套"));
    // Every field is cleared on each program-driven show, the server field included, so setServer
    // has to come after the show.
    for (QLineEdit* e : {m_server, m_setName, m_password, m_passwordAgain, m_database})
        e->clear();
    m_deleteBox->hide();
    try {
        // Opened here so that an unreadable sysbase is reported when the page appears rather than
        // at the first button press.
        sysbase();
    } catch (const Failure& e) {
        platform::Application::reportError(e.text());
    }
}

void Tform_xzzt::setServer(const QString& server) {
    m_server->setText(server);
}

servertools::NewSetInput Tform_xzzt::input() const {
    servertools::NewSetInput in;
    in.server = m_server->text();
    in.database = m_database->text();
    in.setName = m_setName->text();
    in.password = m_password->text();
    in.passwordAgain = m_passwordAgain->text();
    in.network = m_network->isChecked();
    return in;
}

void Tform_xzzt::BitBtn1Click() {
    const servertools::NewSetInput in = input();
    // check returns a refusal with a text and possibly a field name. Focus moves only when the
    // name is non-empty and a child with that object name exists.
    if (const auto refusal = servertools::ServerSets::check(in)) {
        dialogs::information(this, refusal->text, kNewSetTitle);
        if (QWidget* field = findChild<QWidget*>(refusal->field); field && !refusal->field.isEmpty())
            field->setFocus();
        return;
    }
    servertools::RecordResult result;
    try {
        servertools::BusyCursor busy(m_create);
        result = servertools::ServerSets(sysbase()).create(in);
    } catch (const Failure& e) {
        platform::Application::reportError(servertools::serverReason(e));
        return;
    }
    // A network error does not undo the creation: it is shown, success is still reported, and the
    // server page is closed.
    if (!result.networkError.isEmpty())
        servertools::plainMessage(this, QStringLiteral("加入网络帐套出错！错误代码：") + result.networkError);
    dialogs::information(this, QStringLiteral("帐套创建成功！"), kSetsTitle);
    if (Forms* f = forms())
        f->server()->close();
}

void Tform_xzzt::BitBtn4Click() {
    // The sample needs only the server. Its database and set names come from ServerSets and stay
    // in the fields only until this call returns.
    if (m_server->text().trimmed().isEmpty()) {
        dialogs::information(this, QStringLiteral("服务器名称不可为空！"));
        return;
    }
    m_database->setText(servertools::ServerSets::sampleDatabase());
    m_setName->setText(servertools::ServerSets::sampleName());
    // The next set typed is a new one, whatever became of the sample: its names must not stay under the clerk's keys.
    const auto clearNames = qScopeGuard([this] {
        m_database->clear();
        m_setName->clear();
    });
    const QString sample = servertools::ServerSets::samplePath();
    // The backup file is checked before any server work, and the guard still clears the names on
    // this early return.
    if (!QFileInfo(sample).isFile()) {
        dialogs::information(this, QStringLiteral("例子帐套的备份文件不存在：") + sample);
        return;
    }
    servertools::RecordResult result;
    try {
        servertools::BusyCursor busy(m_sample);
        // Only the first password field is used. Afterwards passwordAgain is cleared and the page
        // stays open, unlike after a new set.
        result = servertools::ServerSets(sysbase()).createSample(m_server->text(), m_password->text(),
                                                                 m_network->isChecked());
    } catch (const Failure& e) {
        platform::Application::reportError(servertools::serverReason(e));
        return;
    }
    if (!result.networkError.isEmpty())
        servertools::plainMessage(this, QStringLiteral("加入网络帐套出错！错误代码：") + result.networkError);
    m_passwordAgain->clear();
    dialogs::information(this, QStringLiteral("『Keltra例子帐套』创建成功！"));
}

void Tform_xzzt::PageControl1Change(int index) {
    // Index 1 is the network tab, so the grid is reloaded every time that tab is opened.
    if (index == 1)
        ActnetztExecute();
}

void Tform_xzzt::ActnetztExecute() {
    m_sets.clear();
    QString why;
    try {
        // networkSets may put a reason in why and still return rows. A thrown failure leaves
        // m_sets empty. Either reason is reported after the grid is rebuilt.
        m_sets = servertools::ServerSets(sysbase()).networkSets(m_server->text(), &why);
    } catch (const Failure& e) {
        why = e.text(); // SysBase.mdb could not be read
    }
    // Setting zero rows first drops every old item before the new count is set.
    m_grid->setRowCount(0);
    m_grid->setRowCount(int(m_sets.size()));
    for (int i = 0; i < m_sets.size(); ++i) {
        m_grid->setItem(i, 0, new QTableWidgetItem(m_sets.at(i).ztmc));
        m_grid->setItem(i, 1, new QTableWidgetItem(m_sets.at(i).ztbh));
    }
    if (!m_sets.isEmpty())
        m_grid->setCurrentCell(0, 0);
    if (!why.isEmpty())
        platform::Application::reportError(QStringLiteral("无法读取网络帐套：") + why);
}

const servertools::NetworkSet* Tform_xzzt::currentSet() const {
    if (m_sets.isEmpty())
        return nullptr;
    const int row = m_grid->currentRow();
    // A row out of range falls back to the first set. With three sets, currentRow 2 gives the
    // third and -1 gives the first.
    return &m_sets.at(row >= 0 && row < m_sets.size() ? row : 0);
}

void Tform_xzzt::BitBtn2Click() {
    const servertools::NetworkSet* set = currentSet();
    if (!set)
        return;
    // The name rule and the clash with an existing server and set name are both checked before the
    // user is asked to confirm.
    if (!pgadmin::isValidDatabaseName(set->ztbh)) {
        dialogs::information(this, pgadmin::databaseNameRule(), kSetsTitle);
        return;
    }
    try {
        servertools::ServerSets sets(sysbase());
        if (sets.alreadyTaken(*set)) {
            dialogs::information(this, QStringLiteral("已经存在服务器名称和帐套名称相同的帐套！"), kSetsTitle);
            return;
        }
        if (!dialogs::confirm(this,
                              QStringLiteral("确定要将网络帐套【") + set->ztmc + QLatin1Char('(') + set->ztbh +
                                  QLatin1Char(')') + QStringLiteral("】的选择引入吗？"),
                              QStringLiteral("确认")))
            return;
        // The take uses the typed server name. On success the server page is closed, as after a
        // create.
        sets.take(*set, m_server->text());
    } catch (const Failure& e) {
        platform::Application::reportError(e.text());
        return;
    }
    dialogs::information(this, QStringLiteral("网络帐套选择引入成功！"), kSetsTitle);
    if (Forms* f = forms())
        f->server()->close();
}

void Tform_xzzt::BitBtn3Click() {
    const servertools::NetworkSet* set = currentSet();
    if (!set)
        return;
    if (!dialogs::confirm(this,
                          QStringLiteral("帐套删除后不可恢复，请确定帐套已经备份。你确定要删除帐套名称为【") +
                              set->ztmc + QLatin1Char('(') + set->ztbh + QLatin1Char(')') +
                              QStringLiteral("】的账套吗？"),
                          QStringLiteral("确认")))
        return;
    m_deletePassword->clear();
    m_deleteBox->show();
    m_deletePassword->setFocus();
}

void Tform_xzzt::BitBtn5Click() {
    const servertools::NetworkSet* found = currentSet();
    if (!found)
        return;
    // The set is copied, so the code below does not depend on m_sets, which ActnetztExecute
    // rebuilds at the end.
    const servertools::NetworkSet set = *found;
    // The password is checked before any server work. A wrong one keeps the box open with focus on
    // it.
    if (!servertools::ServerSets::passwordMatches(set, m_deletePassword->text())) {
        dialogs::error(this, QStringLiteral("帐套口令错误！"), kDeleteTitle);
        m_deletePassword->setFocus();
        return;
    }
    try {
        servertools::BusyCursor busy(m_deleteOk);
        servertools::ServerSets(sysbase()).dropSet(m_server->text(), set);
        dialogs::information(this, QStringLiteral("此帐套已成功删除！"), kDeleteTitle);
    } catch (const Failure& e) {
        // When dropping fails, the user may fall back to forget, and a second failure is only
        // reported. Every path past the password check hides the box and reloads the list.
        if (dialogs::confirm(this,
                             QStringLiteral("帐套删除错误!") + e.text() +
                                 QStringLiteral(",可以删除帐套目录,确定删除帐套目录吗？"),
                             QStringLiteral("确认"))) {
            try {
                servertools::ServerSets(sysbase()).forget(m_server->text(), set);
            } catch (const Failure& again) {
                platform::Application::reportError(again.text());
            }
        }
    }
    m_deleteBox->hide();
    ActnetztExecute();
}

void Tform_xzzt::BitBtn6Click() {
    m_deleteBox->hide();
}

void Tform_xzzt::BitBtn7Click() {
    // The server page is shown before this page closes, so one of them stays on screen.
    if (Forms* f = forms())
        f->server()->show();
    close();
}

void Tform_xzzt::BitBtn8Click() {
    // Exit closes the server page, not this page.
    if (Forms* f = forms())
        f->server()->close();
}

void Tform_xzzt::BitBtn9Click() {
    // The help topic is set on the server page, if there is one, before the viewer starts.
    if (Forms* f = forms())
        f->server()->setHelpTopic(Tform_server::helpTopic());
    startHelpViewer(this);
}

} // namespace plova
