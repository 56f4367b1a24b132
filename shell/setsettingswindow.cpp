/*
 * Builds a three-page settings window and wires its buttons to setsettings::SetSettings, which
 * reads and writes the open set's settings row and empties tables. On each programmatic show,
 * FormShow clears the purge box. When a data module is connected, it then fills the audit, search,
 * decimals, method and negative-stock controls from systemPage and setPage. 确定&S and 确定&O each
 * save their page through a new SetSettings on the current connection, and 确定&O also hands the
 * written values to LoginState. 删除&D asks for confirmation before purging, and closing the window
 * re-enables the main widget.
 */
#include "setsettingswindow.h"

#include "adminui.h"
#include "datamodule.h"
#include "loginstate.h"
#include "setsettings.h"

#include "common/sql.h"
#include "platform/dialogs.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QTabWidget>
#include <QVBoxLayout>

using namespace setsettings;

namespace {

// Each SetSettings is built on the connection of the data module that is current at the moment of
// the call.
QSqlDatabase db() {
    return Tform_data::current()->conn();
}

// Gives the radio button its object name so it can later be found by name, as button() does for
// push buttons.
QRadioButton* radio(const char* name, const QString& text, QWidget* parent) {
    auto* b = new QRadioButton(text, parent);
    b->setObjectName(QLatin1String(name));
    return b;
}

// The object name matters: BitBtn3Click finds the purge button again as "BitBtn3" to show the busy
// cursor on it.
QPushButton* button(const char* name, const QString& text, QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    return b;
}

// The group "操作" of a page: its action button and 退出&X.
QGroupBox* operations(QWidget* page, QPushButton* action, QPushButton* exit) {
    auto* box = new QGroupBox(QStringLiteral("操作"), page);
    auto* l = new QHBoxLayout(box);
    // The stretch before the two buttons pushes them to the right end of the group.
    l->addStretch();
    l->addWidget(action);
    l->addWidget(exit);
    return box;
}

} // namespace

Tform_system::Tform_system(QWidget* parent) : widgets::FormWindow(parent) {
    setObjectName(QStringLiteral("form_system"));
    // A top-level window with title, close and minimise buttons, and no maximise button.
    setWindowFlags(Qt::Window | Qt::WindowCloseButtonHint | Qt::WindowTitleHint | Qt::WindowMinimizeButtonHint);
    setWindowTitle(QStringLiteral("系统设置"));
    resize(440, 390);
    auto* layout = new QVBoxLayout(this);
    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("PageControl1"));
    layout->addWidget(m_pages);

    // 系统参数设置
    auto* page1 = new QWidget;
    page1->setObjectName(QStringLiteral("TabSheet1"));
    auto* l1 = new QVBoxLayout(page1);
    auto* audit = new QGroupBox(QStringLiteral("审核设定"), page1);
    auto* auditLayout = new QHBoxLayout(audit);
    // Radio buttons are auto-exclusive among siblings that share a parent. So the two posting
    // choices here and the three search choices below form two separate one-of groups.
    m_afterAudit = radio("RadioButton1", QStringLiteral("审核后过帐"), audit);
    m_direct = radio("RadioButton2", QStringLiteral("直接过帐"), audit);
    m_mayChoose = new QCheckBox(QStringLiteral("允许设定过帐权限"), audit);
    m_mayChoose->setObjectName(QStringLiteral("CheckBox1"));
    auditLayout->addWidget(m_afterAudit);
    auditLayout->addWidget(m_direct);
    auditLayout->addWidget(m_mayChoose);
    auto* search = new QGroupBox(QStringLiteral("货品检索方法设定"), page1);
    auto* searchLayout = new QHBoxLayout(search);
    m_byName = radio("RadioButton3", QStringLiteral("汉字"), search);
    m_byPinyin = radio("RadioButton4", QStringLiteral("拼音"), search);
    m_byCode = radio("RadioButton5", QStringLiteral("编码"), search);
    for (QRadioButton* b : {m_byName, m_byPinyin, m_byCode})
        searchLayout->addWidget(b);
    QPushButton* save1 = button("BitBtn1", QStringLiteral("确定&S"), page1);
    QPushButton* exit1 = button("BitBtn2", QStringLiteral("退出&X"), page1);
    l1->addWidget(audit);
    l1->addWidget(search);
    l1->addStretch();
    l1->addWidget(operations(page1, save1, exit1));
    m_pages->addTab(page1, QStringLiteral("系统参数设置"));

    // 整理数据库
    auto* page2 = new QWidget;
    page2->setObjectName(QStringLiteral("TabSheet2"));
    auto* l2 = new QVBoxLayout(page2);
    l2->addWidget(new QLabel(QStringLiteral("请选择要整理数据据的表："), page2));
    m_purge = new QComboBox(page2);
    m_purge->setObjectName(QStringLiteral("ComboBox1"));
    // Editable, so a table name can also be typed. NoInsert keeps typed text out of the list, and
    // purge() trims the text and checks it against purgeItems itself.
    m_purge->setEditable(true);
    m_purge->setInsertPolicy(QComboBox::NoInsert);
    // The list starts with "全部", which purge() treats as every listed table.
    m_purge->addItems(SetSettings::purgeItems());
    l2->addWidget(m_purge);
    auto* warning = new QGroupBox(QStringLiteral("警告"), page2);
    warning->setStyleSheet(QStringLiteral("QGroupBox { color: red; font-weight: bold; }"));
    auto* warningLayout = new QVBoxLayout(warning);
    auto* memo = new QPlainTextEdit(warning);
    memo->setObjectName(QStringLiteral("Memo1"));
    memo->setReadOnly(true);
    memo->setStyleSheet(QStringLiteral("QPlainTextEdit { color: blue; font-weight: normal; }"));
    memo->setPlainText(QStringLiteral("整理数据库将删除当前打开帐套内表段内\n容，请先选择要整理数据的表，然后再删\n除。"
                                      "删除后数据不可恢复，所以请慎重，\n为防止出现意外，在整理前请备份数据库\n。\n"
                                      "此功能是对数据库维护功能的补充。"));
    warningLayout->addWidget(memo);
    // Stretch factor 1 gives the warning box the page's spare height.
    l2->addWidget(warning, 1);
    QPushButton* purge = button("BitBtn3", QStringLiteral("删除&D"), page2);
    QPushButton* exit2 = button("BitBtn4", QStringLiteral("退出&X"), page2);
    l2->addWidget(operations(page2, purge, exit2));
    m_pages->addTab(page2, QStringLiteral("整理数据库"));

    // 帐套参数设定
    auto* page3 = new QWidget;
    page3->setObjectName(QStringLiteral("TabSheet3"));
    auto* l3 = new QVBoxLayout(page3);
    auto* method = new QGroupBox(QStringLiteral("帐套核算方法"), page3);
    auto* methodLayout = new QHBoxLayout(method);
    m_average = radio("RadioButton6", QStringLiteral("加权平均法"), method);
    m_fifo = radio("RadioButton7", QStringLiteral("先进先出法"), method);
    // Both method radios are disabled and FIFO is hidden, so the user cannot change the method
    // here. FormShow still sets m_fifo from the stored sffs, and BitBtn5Click writes that state
    // back.
    m_average->setEnabled(false);
    m_fifo->setEnabled(false);
    m_fifo->setVisible(false);
    m_average->setChecked(true);
    methodLayout->addWidget(m_average);
    methodLayout->addWidget(m_fifo);
    methodLayout->addStretch();
    auto* decimals = new QGroupBox(QStringLiteral("小数位数设定"), page3);
    auto* decimalsLayout = new QHBoxLayout(decimals);
    m_decimals = new QComboBox(decimals);
    m_decimals->setObjectName(QStringLiteral("ComboBox2"));
    // Any text can be typed. saveSetPage receives currentText, and for text outside "0" to "6"
    // (for example "7" or "abc") maskFor keeps the stored mask.
    m_decimals->setEditable(true);
    m_decimals->setInsertPolicy(QComboBox::NoInsert);
    m_decimals->addItems({"0", "1", "2", "3", "4", "5", "6"});
    // Shown until FormShow finds a known mask; if setPage gives no decimals, this text stays.
    m_decimals->setEditText(QStringLiteral("2"));
    decimalsLayout->addWidget(m_decimals);
    decimalsLayout->addWidget(new QLabel(QStringLiteral("位"), decimals));
    decimalsLayout->addStretch();
    m_negative = new QCheckBox(QStringLiteral("允许负库存出库"), page3);
    m_negative->setObjectName(QStringLiteral("CheckBox2"));
    QPushButton* save3 = button("BitBtn5", QStringLiteral("确定&O"), page3);
    QPushButton* exit3 = button("BitBtn6", QStringLiteral("退出&X"), page3);
    l3->addWidget(method);
    l3->addWidget(decimals);
    l3->addWidget(m_negative);
    l3->addStretch();
    l3->addWidget(operations(page3, save3, exit3));
    m_pages->addTab(page3, QStringLiteral("帐套参数设定"));

    connect(save1, &QPushButton::clicked, this, &Tform_system::BitBtn1Click);
    connect(purge, &QPushButton::clicked, this, &Tform_system::BitBtn3Click);
    connect(save3, &QPushButton::clicked, this, &Tform_system::BitBtn5Click);
    for (QPushButton* b : {exit1, exit2, exit3})
        connect(b, &QPushButton::clicked, this, &Tform_system::exitClick);
}

// Only non-spontaneous shows, those caused by show() rather than by the window system restoring
// the window, reload the settings. Un-minimising therefore keeps unsaved edits.
void Tform_system::showEvent(QShowEvent* event) {
    widgets::FormWindow::showEvent(event);
    if (!event->spontaneous())
        FormShow();
}

void Tform_system::FormShow() {
    // Runs on every show, connected or not, so the user must choose a table afresh before 删除&D.
    // BitBtn3Click refuses empty text.
    m_purge->setEditText(QString());
    // Without a connected data module, no query is tried and the controls keep what they show.
    if (!Tform_data::current() || !Tform_data::current()->isConnected())
        return;
    try {
        const SetSettings settings(db());
        // Checking one radio unchecks its sibling, so only the matching posting choice is set.
        const SystemPage p = settings.systemPage();
        (p.direct ? m_direct : m_afterAudit)->setChecked(true);
        m_mayChoose->setChecked(p.mayChoose);
        (p.search == Search::Name ? m_byName : p.search == Search::Pinyin ? m_byPinyin : m_byCode)->setChecked(true);
        const SetPage s = settings.setPage();
        // An unknown stored mask gives no decimals, and the combo then keeps its current text.
        if (s.decimals)
            m_decimals->setEditText(*s.decimals);
        (s.fifo ? m_fifo : m_average)->setChecked(true);
        m_negative->setChecked(s.negativeStock);
    } catch (const sql::Error& e) {
        dialogs::error(this, e.text());
    }
}

// Builds the page from the controls. If neither audit radio is checked, direct is saved as false.
// If no search radio is checked, Code is saved.
void Tform_system::BitBtn1Click() {
    SystemPage p;
    p.direct = m_direct->isChecked();
    p.mayChoose = m_mayChoose->isChecked();
    p.search = m_byName->isChecked() ? Search::Name : m_byPinyin->isChecked() ? Search::Pinyin : Search::Code;
    try {
        // saveSystemPage creates the row when the table is empty, so this also works on a set with
        // no settings row.
        SetSettings(db()).saveSystemPage(p);
    } catch (const sql::Error& e) {
        dialogs::error(this, e.text());
        return;
    }
    dialogs::information(this, QStringLiteral("系统参数设定成功！"));
}

void Tform_system::BitBtn5Click() {
    SetValues v;
    try {
        // The values come back from saveSetPage rather than being rebuilt here, because xsdcd is
        // derived inside it from the stored mask read afresh.
        v = SetSettings(db()).saveSetPage(m_decimals->currentText(), m_fifo->isChecked(), m_negative->isChecked());
    } catch (const sql::Error& e) {
        dialogs::error(this, e.text());
        return;
    }
    // The number format and the stock switches apply at once.
    LoginState::instance().setSetSettings(v.xsdcd, v.sffs, v.shf, v.fkc);
    dialogs::information(this, QStringLiteral("系统参数设定成功！"));
}

void Tform_system::BitBtn3Click() {
    const QString text = m_purge->currentText();
    // Only empty text is stopped here. A non-empty name not on the list, such as "abc", reaches
    // purge, which deletes nothing and returns Failed, so the failure message appears.
    if (text.isEmpty()) {
        dialogs::information(this, QStringLiteral("请选择要整理数据的表！"));
        return;
    }
    if (!dialogs::ask(this, QStringLiteral("你确定要此表内的所有单据,单据删除后不可恢复。你确定要删除？")))
        return;
    SetSettings::PurgeResult result;
    {
        // The busy cursor is scoped to this block, so it ends before the result message appears.
        const adminui::BusyCursor busy(findChild<QWidget*>(QStringLiteral("BitBtn3")));
        result = SetSettings(db()).purge(text);
    }
    switch (result) {
    case SetSettings::PurgeResult::Emptied:
        dialogs::information(this, QStringLiteral("此表内数据已成功被删除！"));
        break;
    case SetSettings::PurgeResult::EmptiedAll:
        dialogs::information(this, QStringLiteral("所有表内数据已成功被删除！"));
        break;
    case SetSettings::PurgeResult::Failed:
        dialogs::information(this, QStringLiteral("整理数据库失败，请重新整整！"));
        break;
    }
}

// All three 退出&X buttons share this slot.
void Tform_system::exitClick() {
    close();
}

// After the base class has handled the close, the main widget is re-enabled when one exists.
void Tform_system::closeEvent(QCloseEvent* event) {
    widgets::FormWindow::closeEvent(event);
    if (QWidget* main = mainWidget())
        main->setEnabled(true);
}
