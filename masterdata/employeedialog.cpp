/*
 * Builds and runs the employee dialog, a two-page form that is either cleared and given a fresh
 * code or filled from a list row, then read back as EmployeeFields and EmployeeCode for
 * EmployeeService. The list calls openForAdd, openForModify or openForView, and each returns to
 * the first page and sets the caption. 保存 hands saveRecord an add step, a modify step and what
 * follows each. Each of those steps builds a new EmployeeService on the current connection. The
 * hidden Label17 carries the running number from showNextCode or a loaded row to code().
 */
#include "employeedialog.h"

#include "employeecategorywindow.h"
#include "listwindow.h"

#include "shell/datamodule.h"
#include "widgets/datefield.h"
#include "widgets/recordform.h"
#include "widgets/windowregistry.h"

#include "common/dates.h"
#include "common/sql.h"
#include "platform/application.h"
#include "platform/dialogs.h"

#include <QButtonGroup>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// Editable, so a value outside the list can be typed, and set to index -1 so the box opens blank;
// the sex box, for example, holds 男 and 女 but shows neither at first.
QComboBox* makeBox(QWidget* parent, const char* name, const QStringList& items = {}) {
    auto* box = new QComboBox(parent);
    box->setObjectName(QLatin1String(name));
    box->setEditable(true);
    box->addItems(items);
    box->setCurrentIndex(-1);
    return box;
}
} // namespace

Tform_bcyg::Tform_bcyg(QWidget* parent) : MasterRecordDialog(QStringLiteral("Tform_ygzl"), parent) {
    setObjectName(QStringLiteral("form_bcyg"));
    setWindowTitle(QStringLiteral("添加员工资料"));
    resize(480, 420);
    auto* layout = new QVBoxLayout(this);

    for (int i = 1; i <= 9; ++i) {
        m_edit[i] = new QLineEdit(this);
        m_edit[i]->setObjectName(QStringLiteral("Edit%1").arg(i));
    }
    // The row's code label becomes m_label3, which shows the employee code ygbh; the name edit
    // m_edit[1] is the first field and, when changing, the key of the row.
    const widgets::CodeNameRow top =
        widgets::codeNameRow(this, QStringLiteral("员工编号："), QStringLiteral("员工姓名："), 80, m_edit[1]);
    m_label3 = top.code;
    layout->addLayout(top.row);
    m_label17 = new QLabel(this);
    m_label17->setObjectName(QStringLiteral("Label17"));
    m_label17->hide();

    const widgets::RecordPages pages = widgets::recordPages(this);
    m_pages = pages.pages;
    QWidget* basic = pages.basicPage();
    QFormLayout* basicForm = pages.basic;
    // Both dates start at today; showEvent sets the entry date to today again on every showing,
    // while the birth date changes only when a row is loaded.
    m_birth = widgets::dateField(QStringLiteral("DateTimePicker1"), basic, dates::Clock::today());
    m_entry = widgets::dateField(QStringLiteral("DateTimePicker2"), basic, dates::Clock::today());
    m_sex = makeBox(basic, "ComboBox1", {QStringLiteral("男"), QStringLiteral("女")});
    m_education =
        makeBox(basic, "ComboBox2",
                {QStringLiteral("中学"), QStringLiteral("中专"), QStringLiteral("大专"), QStringLiteral("本科"),
                 QStringLiteral("硕士"), QStringLiteral("博士"), QStringLiteral("其它")});
    m_category = makeBox(basic, "ComboBox3");
    m_categories = new QToolButton(basic);
    m_categories->setObjectName(QStringLiteral("SpeedButton1"));
    m_categories->setText(QStringLiteral("..."));
    m_categories->setToolTip(QStringLiteral("查看添加员工类别详情"));
    connect(m_categories, &QToolButton::clicked, this, &Tform_bcyg::SpeedButton1Click);
    auto* categoryRow = new QHBoxLayout;
    categoryRow->addWidget(m_category, 1);
    categoryRow->addWidget(m_categories);
    basicForm->addRow(QStringLiteral("出生日期："), m_birth);
    basicForm->addRow(QStringLiteral("入职日期："), m_entry);
    basicForm->addRow(QStringLiteral("性别："), m_sex);
    basicForm->addRow(QStringLiteral("学历："), m_education);
    basicForm->addRow(QStringLiteral("员工类别："), categoryRow);
    basicForm->addRow(QStringLiteral("身份证号码："), m_edit[2]);
    basicForm->addRow(QStringLiteral("籍贯："), m_edit[3]);
    basicForm->addRow(QStringLiteral("手机："), m_edit[4]);

    QWidget* detail = pages.detailPage();
    QFormLayout* detailForm = pages.detail;
    detailForm->addRow(QStringLiteral("家庭住址："), m_edit[5]);
    detailForm->addRow(QStringLiteral("邮编："), m_edit[6]);
    detailForm->addRow(QStringLiteral("家庭电话："), m_edit[7]);
    detailForm->addRow(QStringLiteral("工作电话："), m_edit[8]);
    detailForm->addRow(QStringLiteral("E-MAIL："), m_edit[9]);
    m_memo1 = new QPlainTextEdit(detail);
    m_memo1->setObjectName(QStringLiteral("Memo1"));
    detailForm->addRow(QStringLiteral("备注："), m_memo1);
    m_yes = new QRadioButton(QStringLiteral("是"), detail);
    m_yes->setObjectName(QStringLiteral("checkbox1"));
    m_no = new QRadioButton(QStringLiteral("否"), detail);
    m_no->setObjectName(QStringLiteral("checkbox2"));
    // Not exclusive by the group, so that clearing can untick both; ticking one unticks the other.
    m_inService = new QButtonGroup(this);
    m_inService->setExclusive(false);
    m_inService->addButton(m_yes);
    m_inService->addButton(m_no);
    connect(m_yes, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            m_no->setChecked(false);
    });
    connect(m_no, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            m_yes->setChecked(false);
    });
    auto* serviceRow = new QHBoxLayout;
    serviceRow->addWidget(m_yes);
    serviceRow->addWidget(m_no);
    serviceRow->addStretch();
    detailForm->addRow(QStringLiteral("是否在职："), serviceRow);
    layout->addWidget(m_pages, 1);

    const widgets::SaveQuit buttons = widgets::saveQuit(this);
    m_save = buttons.save;
    layout->addLayout(buttons.row);
    connect(m_save, &QPushButton::clicked, this, &Tform_bcyg::BitBtn1Click);
    connect(buttons.quit, &QPushButton::clicked, this, &Tform_bcyg::BitBtn2Click);

    // Enter moves on through both pages; the memo keeps its Enter for a new line, 是 hands on to 保存.
    auto* enter = new widgets::EnterOrder(this, {m_edit[1], m_birth, m_entry, m_sex, m_education, m_category, m_edit[2],
                                                 m_edit[3], m_edit[4], m_edit[5], m_edit[6], m_edit[7], m_edit[8],
                                                 m_edit[9], m_memo1});
    // Enter from the mobile field lands on the home address, the first field of the detail page,
    // so that page is made current before focus moves there.
    enter->setBeforeMove([this](QWidget* next) {
        if (next == m_edit[5])
            m_pages->setCurrentIndex(1);
    });
    new widgets::EnterOrder(this, {m_yes, m_save});
}

// The boxes give their current text, typed or chosen, and both dates are always taken; sfzz is set
// only when 是 or 否 is ticked, otherwise it stays empty.
EmployeeFields Tform_bcyg::fields() const {
    EmployeeFields f;
    f.ygmc = m_edit[1]->text();
    f.sfzhm = m_edit[2]->text();
    f.jg = m_edit[3]->text();
    f.sj = m_edit[4]->text();
    f.jtzz = m_edit[5]->text();
    f.yb = m_edit[6]->text();
    f.jtdh = m_edit[7]->text();
    f.gzdh = m_edit[8]->text();
    f.email = m_edit[9]->text();
    f.bz = m_memo1->toPlainText();
    f.xb = m_sex->currentText();
    f.xl = m_education->currentText();
    f.yglb = m_category->currentText();
    f.csrq = m_birth->date();
    f.lzrq = m_entry->date();
    if (m_yes->isChecked())
        f.sfzz = true;
    else if (m_no->isChecked())
        f.sfzz = false;
    return f;
}

// A number in Label17 becomes bh, so "12" gives 12; empty or non-numeric text gives an invalid
// QVariant, which the service writes as a null number.
EmployeeCode Tform_bcyg::code() const {
    bool ok = false;
    const int n = m_label17->text().toInt(&ok);
    return {ok ? QVariant(n) : QVariant(), m_label3->text()};
}

void Tform_bcyg::ActygclearExecute() {
    // The sex box and the birth date keep their last values.
    for (int i = 1; i <= 9; ++i)
        m_edit[i]->clear();
    // Both the index and the edit text are reset, because an editable box can hold typed text that
    // is no item.
    m_education->setCurrentIndex(-1);
    m_education->setEditText(QString());
    m_category->setCurrentIndex(-1);
    m_category->setEditText(QString());
    m_memo1->clear();
    m_yes->setChecked(false);
    m_no->setChecked(false);
}

void Tform_bcyg::ActxgygExecute(const QSqlRecord& r) {
    const auto text = [&r](const char* column) { return r.value(QLatin1String(column)).toString(); };
    // Index 0 is a placeholder so each column lines up with its edit number: column 5, jtzz, goes
    // to m_edit[5].
    const char* columns[] = {nullptr, "ygmc", "sfzhm", "jg", "sj", "jtzz", "yb", "jtdh", "gzdh", "email"};
    for (int i = 1; i <= 9; ++i)
        m_edit[i]->setText(text(columns[i]));
    m_label3->setText(text("ygbh"));
    m_label17->setText(text("bh"));
    m_memo1->setPlainText(text("bz"));
    m_sex->setEditText(text("xb"));
    m_education->setEditText(text("xl"));
    m_category->setEditText(text("yglb"));
    // A date is set only when the stored text parses; otherwise the picker keeps what it showed
    // before.
    if (const auto d = dates::parseShortDate(text("csrq")))
        m_birth->setDate(*d);
    if (const auto d = dates::parseShortDate(text("lzrq")))
        m_entry->setDate(*d);
    // Any stored text other than "false", an empty column included, ticks 是; exactly one of the
    // two ends up ticked.
    const bool inService = EmployeeService::inService(r.value(QStringLiteral("sfzz")));
    m_yes->setChecked(inService);
    m_no->setChecked(!inService);
}

// Without a connected data module the box keeps its old items; otherwise the current text is saved
// and put back after the refill, so a refresh keeps the value.
void Tform_bcyg::fillCategories() {
    Tform_data* data = Tform_data::current();
    if (!data || !data->isConnected())
        return;
    const QString text = m_category->currentText();
    m_category->clear();
    m_category->addItems(EmployeeService(data->conn()).categoryNames());
    m_category->setEditText(text);
}

// The list is reloaded in number order before the next number is counted; the number goes to the
// hidden label and the code built from it to Label3.
void Tform_bcyg::showNextCode() {
    Tform_data* data = Tform_data::current();
    // The list shows every employee by number, as the code is counted.
    EmployeeService::showAll(data, true);
    const EmployeeCode next = EmployeeService(data->conn()).next();
    m_label17->setText(next.bh.toString());
    m_label3->setText(next.ygbh);
}

// Each showing resets the entry date to today; a row loaded afterwards by ActxgygExecute replaces
// it with the stored date.
void Tform_bcyg::showEvent(QShowEvent* event) {
    MasterRecordDialog::showEvent(event);
    m_entry->setDate(dates::Clock::today());
}

// 保存 is shown again because openForView hides it. If fetching the number fails, the error is
// reported and the dialog stays open with the code labels unchanged.
void Tform_bcyg::openForAdd(QWidget* list) {
    m_save->show();
    present(list);
    m_pages->setCurrentIndex(0);
    ActygclearExecute();
    try {
        showNextCode();
    } catch (const sql::Error& e) {
        platform::Application::reportError(e.text());
    }
    m_categories->show();
    setMode(QStringLiteral("添加员工资料"), list);
    m_edit[1]->setFocus();
}

// The name edit is disabled because 保存 changes the employee found by that name; there is no
// clearing first, since loading the row sets every edit and box.
void Tform_bcyg::openForModify(QWidget* list, const QSqlRecord& row) {
    m_save->show();
    present(list);
    m_pages->setCurrentIndex(0);
    ActxgygExecute(row);
    m_edit[1]->setEnabled(false);
    m_categories->show();
    setMode(QStringLiteral("修改员工资料"), list);
}

// For looking only: 保存 and the category button are hidden after the row is loaded; closeEvent
// shows 保存 again.
void Tform_bcyg::openForView(QWidget* list, const QSqlRecord& row) {
    present(list);
    m_pages->setCurrentIndex(0);
    setMode(QStringLiteral("详细资料"), list);
    ActygclearExecute();
    ActxgygExecute(row);
    m_save->hide();
    m_categories->hide();
}

// An empty name is refused before the list is checked; without a list nothing happens.
void Tform_bcyg::BitBtn1Click() {
    if (m_edit[1]->text().isEmpty()) {
        dialogs::beep();
        dialogs::information(this, QStringLiteral("员工姓名不可以为空"));
        m_edit[1]->setFocus();
        return;
    }
    if (!list())
        return;
    const auto service = [] { return EmployeeService(Tform_data::current()->conn()); };
    RecordSave save;
    // Returns false on a duplicate name, with focus back on the name; an empty name cannot reach
    // here after the check above.
    save.add = [this, &service] {
        if (service().add(code(), fields()) == EmployeeService::AddResult::Duplicate) {
            dialogs::beep();
            dialogs::information(this,
                                 QStringLiteral("已经存在相同姓名的员工！（如果员工姓名相同请用特殊符号加以区别。如有两个张三，"
                                                "可以录入张三（1）和张三（2）,但不可以相同）"));
            m_edit[1]->setFocus();
            return false;
        }
        return true;
    };
    // The name edit is the key; while changing, that edit is disabled, so it still holds the
    // loaded employee's name.
    save.modify = [this, &service] {
        service().modify(m_edit[1]->text(), code(), fields());
        return true;
    };
    save.addedText = QStringLiteral("添加成功！");
    // After an add the dialog stays ready for the next employee: first page, cleared fields, a new
    // number, focus on the name.
    save.next = [this] {
        m_pages->setCurrentIndex(0);
        ActygclearExecute();
        showNextCode();
        m_edit[1]->setFocus();
    };
    save.changed = [this] { m_pages->setCurrentIndex(0); };
    saveRecord(save);
}

// Runs only for a close the base class accepted, restoring the name edit and 保存 that modify and
// view changed.
void Tform_bcyg::closeEvent(QCloseEvent* event) {
    MasterRecordDialog::closeEvent(event);
    if (!event->isAccepted())
        return;
    m_edit[1]->setEnabled(true);
    m_save->show();
}

void Tform_bcyg::SpeedButton1Click() {
    auto* editor = forms::get<Tform_yglb>();
    if (!editor)
        return;
    editor->openFromDialog(this);
}
