/*
 * A dialog that adds, modifies or shows one partner record, supplier or client, for the list
 * window Tform_gyszl. Twelve numbered edits and two memos sit in a top row and on two tabs. Enter
 * walks them in m_enterOrder and turns the tab when it crosses onto a page. Label3 shows the
 * display code, while the hidden Label17 and Label18 hold the numeric code and the short name the
 * record had when opened. Saving reads the add-or-modify mode and the partner kind from the list
 * window, calls PartnerService, then reloads the list.
 */
#include "bcdw.h"

#include "gyszl.h"

#include "shell/datamodule.h"
#include "shell/forms.h"

#include "common/sql.h"
#include "platform/application.h"
#include "platform/dialogs.h"

#include <QCloseEvent>
#include <QFont>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {
QLineEdit* makeEdit(QWidget* parent, int number) {
    auto* e = new QLineEdit(parent);
    // Each edit is named after its number, Edit1 to Edit12, matching its slot in m_edit.
    e->setObjectName(QStringLiteral("Edit%1").arg(number));
    return e;
}
} // namespace

Tform_bcdw::Tform_bcdw(QWidget* parent) : KWindow(parent) {
    setObjectName(QStringLiteral("form_bcdw"));
    setWindowTitle(QStringLiteral("添加供应商资料"));
    resize(460, 400);
    auto* layout = new QVBoxLayout(this);

    auto* top = new QHBoxLayout;
    m_label1 = new QLabel(QStringLiteral("供应商编号"), this);
    m_label1->setObjectName(QStringLiteral("Label1"));
    m_label3 = new QLabel(this);
    m_label3->setObjectName(QStringLiteral("Label3"));
    QFont bold = m_label3->font();
    bold.setBold(true);
    m_label3->setFont(bold);
    m_label3->setMinimumWidth(90);
    m_label2 = new QLabel(QStringLiteral("供应商简称"), this);
    m_label2->setObjectName(QStringLiteral("Label2"));
    for (int i = 1; i <= 12; ++i)
        m_edit[i] = makeEdit(this, i);
    top->addWidget(m_label1);
    top->addWidget(m_label3);
    top->addWidget(m_label2);
    top->addWidget(m_edit[1], 1);
    layout->addLayout(top);
    // Label17 holds the numeric code bh that code() reads back, and Label18 holds the short name
    // the record had when it was opened; neither is shown.
    m_label17 = new QLabel(this);
    m_label17->setObjectName(QStringLiteral("Label17"));
    m_label17->hide();
    m_label18 = new QLabel(this);
    m_label18->setObjectName(QStringLiteral("Label18"));
    m_label18->hide();

    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("PageControl1"));
    auto* basic = new QWidget(m_pages);
    auto* basicForm = new QFormLayout(basic);
    basicForm->addRow(QStringLiteral("全称："), m_edit[2]);
    basicForm->addRow(QStringLiteral("联系人："), m_edit[3]);
    basicForm->addRow(QStringLiteral("手机："), m_edit[4]);
    basicForm->addRow(QStringLiteral("电话："), m_edit[5]);
    basicForm->addRow(QStringLiteral("传真："), m_edit[6]);
    basicForm->addRow(QStringLiteral("邮编："), m_edit[7]);
    m_memo1 = new QPlainTextEdit(basic);
    m_memo1->setObjectName(QStringLiteral("Memo1"));
    basicForm->addRow(QStringLiteral("地址："), m_memo1);
    m_pages->addTab(basic, QStringLiteral("基本信息"));
    auto* detail = new QWidget(m_pages);
    auto* detailForm = new QFormLayout(detail);
    detailForm->addRow(QStringLiteral("开户银行："), m_edit[8]);
    detailForm->addRow(QStringLiteral("银行帐号："), m_edit[9]);
    detailForm->addRow(QStringLiteral("纳税号："), m_edit[10]);
    detailForm->addRow(QStringLiteral("E-MAIL："), m_edit[11]);
    detailForm->addRow(QStringLiteral("网址："), m_edit[12]);
    m_memo2 = new QPlainTextEdit(detail);
    m_memo2->setObjectName(QStringLiteral("Memo2"));
    detailForm->addRow(QStringLiteral("备注："), m_memo2);
    m_pages->addTab(detail, QStringLiteral("详细信息"));
    layout->addWidget(m_pages, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    m_save = new QPushButton(QStringLiteral("保存&S"), this);
    m_save->setObjectName(QStringLiteral("BitBtn1"));
    auto* quit = new QPushButton(QStringLiteral("退出&X"), this);
    quit->setObjectName(QStringLiteral("BitBtn2"));
    buttons->addWidget(m_save);
    buttons->addWidget(quit);
    layout->addLayout(buttons);
    connect(m_save, &QPushButton::clicked, this, &Tform_bcdw::BitBtn1Click);
    connect(quit, &QPushButton::clicked, this, &Tform_bcdw::BitBtn2Click);

    // The order runs through Edit1 to Edit7, the address memo, Edit8 to Edit12, then the remark
    // memo, which is top row, first page, second page.
    for (int i = 1; i <= 7; ++i)
        m_enterOrder << m_edit[i];
    m_enterOrder << m_memo1;
    for (int i = 8; i <= 12; ++i)
        m_enterOrder << m_edit[i];
    m_enterOrder << m_memo2;
    for (QWidget* w : std::as_const(m_enterOrder))
        w->installEventFilter(this);
}

bool Tform_bcdw::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // watched is one of the filtered fields; indexOf gives -1 for any other object, and the
        // filter then lets the key through.
        const int at = m_enterOrder.indexOf(static_cast<QWidget*>(watched));
        // Enter moves on through both pages; the last memo keeps its Enter for a new line.
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && at >= 0 && at + 1 < m_enterOrder.size()) {
            QWidget* next = m_enterOrder.at(at + 1);
            // Only the first field of each page needs a tab change. Enter in Edit1 reaches Edit2
            // and shows page 0; Enter in Memo1 reaches Edit8 and shows page 1.
            if (next == m_edit[2])
                m_pages->setCurrentIndex(0);
            else if (next == m_edit[8])
                m_pages->setCurrentIndex(1);
            next->setFocus();
            // The Enter is eaten, so a memo before the last gets no new line and the edit does not
            // see its own Enter.
            return true;
        }
    }
    return KWindow::eventFilter(watched, event);
}

PartnerFields Tform_bcdw::fields() const {
    // The values are positional, in the same order ActxggysExecute uses: dwjc, qc, nsr, sj, tel,
    // fax, yb, dz, khyh, yhzh, rsh, email, www, bz.
    return {m_edit[1]->text(),  m_edit[2]->text(),  m_edit[3]->text(),      m_edit[4]->text(),     m_edit[5]->text(),
            m_edit[6]->text(),  m_edit[7]->text(),  m_memo1->toPlainText(), m_edit[8]->text(),     m_edit[9]->text(),
            m_edit[10]->text(), m_edit[11]->text(), m_edit[12]->text(),     m_memo2->toPlainText()};
}

void Tform_bcdw::setFields(const PartnerFields& f) {
    // The first seven members go to Edit1 to Edit7, dz to the address memo, the next five to Edit8
    // to Edit12 and bz to the remark memo. Given {} it empties all of them but leaves the labels
    // alone.
    const QString* texts[] = {&f.dwjc, &f.qc, &f.nsr, &f.sj, &f.tel, &f.fax, &f.yb};
    for (int i = 0; i < 7; ++i)
        m_edit[i + 1]->setText(*texts[i]);
    m_memo1->setPlainText(f.dz);
    const QString* details[] = {&f.khyh, &f.yhzh, &f.rsh, &f.email, &f.www};
    for (int i = 0; i < 5; ++i)
        m_edit[i + 8]->setText(*details[i]);
    m_memo2->setPlainText(f.bz);
}

PartnerCode Tform_bcdw::code() const {
    bool ok = false;
    // A Label17 that does not parse as a whole number, such as an empty one, gives a null bh.
    // "42", for example, gives QVariant(42).
    const int n = m_label17->text().toInt(&ok);
    return {ok ? QVariant(n) : QVariant(), m_label3->text()};
}

QString Tform_bcdw::oldName() const {
    return m_label18->text();
}

void Tform_bcdw::ActgysclearExecute() {
    setFields({});
}

void Tform_bcdw::ActxggysExecute(const QSqlRecord& r) {
    const auto text = [&r](const char* column) { return r.value(QLatin1String(column)).toString(); };
    // Columns the row lacks come back as empty strings. dwbh goes to the visible Label3 and bh to
    // the hidden Label17.
    setFields({text("dwjc"), text("qc"), text("nsr"), text("sj"), text("tel"), text("fax"), text("yb"), text("dz"),
               text("khyh"), text("yhzh"), text("rsh"), text("email"), text("www"), text("bz")});
    m_label3->setText(text("dwbh"));
    m_label17->setText(text("bh"));
}

void Tform_bcdw::setKindLabels(PartnerKind kind) {
    const bool supplier = kind == PartnerKind::Supplier;
    m_label1->setText(supplier ? QStringLiteral("供应商编号") : QStringLiteral("客户编号"));
    m_label2->setText(supplier ? QStringLiteral("供应商简称") : QStringLiteral("客户简称"));
}

void Tform_bcdw::showNextCode(PartnerKind kind) {
    Tform_data* data = Tform_data::current();
    // The list shows the kind being added, by number, as the code is counted.
    PartnerService::showKind(data, kind, true);
    const PartnerCode next = PartnerService(data->conn()).next(kind);
    m_label17->setText(next.bh.toString());
    m_label3->setText(next.dwbh);
}

void Tform_bcdw::openForAdd(QWidget* list, PartnerKind kind) {
    m_save->show();
    show();
    raise();
    m_pages->setCurrentIndex(0);
    // The fields are cleared before the next code is fetched. If that fetch fails, the error is
    // reported and the window stays open with the code labels as they were.
    ActgysclearExecute();
    setMode(kind == PartnerKind::Supplier ? QStringLiteral("添加供应商资料") : QStringLiteral("添加客户资料"), list);
    setKindLabels(kind);
    m_edit[1]->setFocus();
    try {
        showNextCode(kind);
    } catch (const sql::Error& e) {
        platform::Application::reportError(e.text());
    }
}

void Tform_bcdw::openForModify(QWidget* list, PartnerKind kind, const QSqlRecord& row) {
    m_save->show();
    show();
    raise();
    m_pages->setCurrentIndex(0);
    ActxggysExecute(row);
    // Label18 keeps the short name as loaded, so modify() can still find the record after Edit1 is
    // edited.
    m_label18->setText(m_edit[1]->text());
    setMode(kind == PartnerKind::Supplier ? QStringLiteral("修改供应商资料") : QStringLiteral("修改客户资料"), list);
    setKindLabels(kind);
    m_edit[1]->setFocus();
}

void Tform_bcdw::openForView(QWidget* list, PartnerKind kind, const QSqlRecord& row) {
    show();
    raise();
    m_pages->setCurrentIndex(0);
    setMode(QStringLiteral("详细资料"), list);
    ActgysclearExecute();
    ActxggysExecute(row);
    m_label18->setText(m_edit[1]->text());
    setKindLabels(kind);
    // The save button is hidden only for viewing; closeEvent shows it again.
    m_save->hide();
}

void Tform_bcdw::BitBtn1Click() {
    // An empty short name is refused before anything else is read.
    if (m_edit[1]->text().isEmpty()) {
        dialogs::beep();
        dialogs::information(this, QStringLiteral("简称不可以为空"));
        m_edit[1]->setFocus();
        return;
    }
    auto* list = forms::get<Tform_gyszl>();
    const std::optional<PartnerKind> kind = Tform_gyszl::tickedKind();
    // With no list window or no ticked kind, the click does nothing.
    if (!list || !kind)
        return;
    const QString mode = list->status();
    Tform_data* data = Tform_data::current();
    try {
        PartnerService service(data->conn());
        if (mode == QStringLiteral("添加记录")) {
            // A duplicate short name keeps the dialog and its input. A successful add reloads the
            // list, clears the fields and shows the next code, so another record can be entered
            // straight away.
            if (service.add(*kind, code(), fields()) == PartnerService::AddResult::Duplicate) {
                dialogs::information(this, QStringLiteral("已经存在此简名相同的记录。"));
                m_edit[1]->setFocus();
                return;
            }
            list->reloadRows();
            dialogs::information(this, QStringLiteral("添加成功！"));
            list->setRowToolsEnabled(true);
            m_pages->setCurrentIndex(0);
            ActgysclearExecute();
            showNextCode(*kind);
            m_edit[1]->setFocus();
            return;
        }
        // Any status other than add or modify leaves the dialog as it is, without a message.
        if (mode != QStringLiteral("修改记录"))
            return;
        // oldName() tells modify() which record to change; NameTaken keeps the input for another
        // try.
        if (service.modify(*kind, oldName(), code(), fields()) == PartnerService::ModifyResult::NameTaken) {
            dialogs::information(this, QStringLiteral("已经存在简名相同的记录！"));
            m_edit[1]->setFocus();
            return;
        }
        list->reloadRows();
    } catch (const sql::Error& e) {
        // Nothing of the change remains; the input stays for another try.
        platform::Application::reportError(e.text());
        return;
    }
    dialogs::information(this, QStringLiteral("修改成功！"));
    m_pages->setCurrentIndex(0);
    BitBtn2Click();
}

void Tform_bcdw::BitBtn2Click() {
    close();
}

void Tform_bcdw::closeEvent(QCloseEvent* event) {
    KWindow::closeEvent(event);
    // Only a close that goes through brings the save button back.
    if (event->isAccepted())
        m_save->show();
}
