/*
 * Builds the partner record dialog: a code-and-name row on top, then two tab pages of line edits
 * and memos, with hidden labels holding the numeric bh and the name the record had when opened.
 * The list window opens it through openForAdd, openForModify or openForView, which reset the page,
 * fill or clear the fields, and set the caption and the kind's labels; adding also asks
 * PartnerService for the next code. Saving reads the fields back through fields() and code() and
 * hands add and modify callbacks to saveRecord, which call PartnerService and report duplicate
 * names.
 */
#include "partnerdialog.h"

#include "listwindow.h"

#include "shell/datamodule.h"
#include "shell/loginstate.h"
#include "widgets/recordform.h"

#include "common/sql.h"
#include "platform/application.h"
#include "platform/dialogs.h"

#include <QCloseEvent>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {
// The object name Edit<number> matches the index the edit gets in m_edit.
QLineEdit* makeEdit(QWidget* parent, int number) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QStringLiteral("Edit%1").arg(number));
    return e;
}
} // namespace

std::optional<PartnerKind> tickedPartnerKind() {
    const LoginState& state = LoginState::instance();
    // Checked first, so with both kinds ticked the supplier kind wins.
    if (state.supplierTicked())
        return PartnerKind::Supplier;
    if (state.customerTicked())
        return PartnerKind::Customer;
    return std::nullopt;
}

Tform_bcdw::Tform_bcdw(QWidget* parent) : MasterRecordDialog(QStringLiteral("Tform_gyszl"), parent) {
    setObjectName(QStringLiteral("form_bcdw"));
    setWindowTitle(QStringLiteral("添加供应商资料"));
    resize(460, 400);
    auto* layout = new QVBoxLayout(this);

    for (int i = 1; i <= 12; ++i)
        m_edit[i] = makeEdit(this, i);
    const widgets::CodeNameRow top =
        widgets::codeNameRow(this, QStringLiteral("供应商编号"), QStringLiteral("供应商简称"), 90, m_edit[1]);
    m_label1 = top.codeCaption;
    m_label3 = top.code;
    m_label2 = top.nameCaption;
    layout->addLayout(top.row);
    // Label17 and Label18 are never shown: Label17 keeps the numeric bh of the record and Label18
    // the short name it had when the dialog was opened, read back by code() and oldName().
    m_label17 = new QLabel(this);
    m_label17->setObjectName(QStringLiteral("Label17"));
    m_label17->hide();
    m_label18 = new QLabel(this);
    m_label18->setObjectName(QStringLiteral("Label18"));
    m_label18->hide();

    const widgets::RecordPages pages = widgets::recordPages(this);
    m_pages = pages.pages;
    pages.basic->addRow(QStringLiteral("全称："), m_edit[2]);
    pages.basic->addRow(QStringLiteral("联系人："), m_edit[3]);
    pages.basic->addRow(QStringLiteral("手机："), m_edit[4]);
    pages.basic->addRow(QStringLiteral("电话："), m_edit[5]);
    pages.basic->addRow(QStringLiteral("传真："), m_edit[6]);
    pages.basic->addRow(QStringLiteral("邮编："), m_edit[7]);
    m_memo1 = new QPlainTextEdit(pages.basicPage());
    m_memo1->setObjectName(QStringLiteral("Memo1"));
    pages.basic->addRow(QStringLiteral("地址："), m_memo1);
    pages.detail->addRow(QStringLiteral("开户银行："), m_edit[8]);
    pages.detail->addRow(QStringLiteral("银行帐号："), m_edit[9]);
    pages.detail->addRow(QStringLiteral("纳税号："), m_edit[10]);
    pages.detail->addRow(QStringLiteral("E-MAIL："), m_edit[11]);
    pages.detail->addRow(QStringLiteral("网址："), m_edit[12]);
    m_memo2 = new QPlainTextEdit(pages.detailPage());
    m_memo2->setObjectName(QStringLiteral("Memo2"));
    pages.detail->addRow(QStringLiteral("备注："), m_memo2);
    layout->addWidget(m_pages, 1);

    const widgets::SaveQuit buttons = widgets::saveQuit(this);
    m_save = buttons.save;
    layout->addLayout(buttons.row);
    connect(m_save, &QPushButton::clicked, this, &Tform_bcdw::BitBtn1Click);
    connect(buttons.quit, &QPushButton::clicked, this, &Tform_bcdw::BitBtn2Click);

    // Enter moves on through both pages; the last memo keeps its Enter for a new line.
    QList<QWidget*> order;
    for (int i = 1; i <= 7; ++i)
        order << m_edit[i];
    order << m_memo1;
    for (int i = 8; i <= 12; ++i)
        order << m_edit[i];
    order << m_memo2;
    auto* enter = new widgets::EnterOrder(this, order);
    // Edit1 sits above the tabs, so moving into Edit2 shows the basic page and moving into Edit8
    // the detail page; without this, Enter would put focus on a hidden page.
    enter->setBeforeMove([this](QWidget* next) {
        if (next == m_edit[2])
            m_pages->setCurrentIndex(0);
        else if (next == m_edit[8])
            m_pages->setCurrentIndex(1);
    });
}

PartnerFields Tform_bcdw::fields() const {
    // The aggregate order is dwjc, qc, nsr, sj, tel, fax, yb, dz, khyh, yhzh, rsh, email, www, bz,
    // the same order ActxggysExecute fills in and setFields reads.
    return {m_edit[1]->text(),  m_edit[2]->text(),  m_edit[3]->text(),      m_edit[4]->text(),     m_edit[5]->text(),
            m_edit[6]->text(),  m_edit[7]->text(),  m_memo1->toPlainText(), m_edit[8]->text(),     m_edit[9]->text(),
            m_edit[10]->text(), m_edit[11]->text(), m_edit[12]->text(),     m_memo2->toPlainText()};
}

void Tform_bcdw::setFields(const PartnerFields& f) {
    // Edits 1 to 7 take the first seven fields and Memo1 the address; the code labels are left
    // alone, so clearing with an empty PartnerFields keeps the code shown.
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
    // Example: Label17 reading "12" gives bh 12; an empty or non-numeric text gives a null
    // QVariant.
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
    present(list);
    m_pages->setCurrentIndex(0);
    ActgysclearExecute();
    setMode(kind == PartnerKind::Supplier ? QStringLiteral("添加供应商资料") : QStringLiteral("添加客户资料"), list);
    setKindLabels(kind);
    m_edit[1]->setFocus();
    // Clearing kept the previous code labels; if counting the next code fails, the error is
    // reported and the dialog stays open showing that old code.
    try {
        showNextCode(kind);
    } catch (const sql::Error& e) {
        platform::Application::reportError(e.text());
    }
}

void Tform_bcdw::openForModify(QWidget* list, PartnerKind kind, const QSqlRecord& row) {
    m_save->show();
    present(list);
    m_pages->setCurrentIndex(0);
    ActxggysExecute(row);
    // Taken right after the row is loaded and before any edit, so oldName() gives the name as
    // stored even after the user changes it.
    m_label18->setText(m_edit[1]->text());
    setMode(kind == PartnerKind::Supplier ? QStringLiteral("修改供应商资料") : QStringLiteral("修改客户资料"), list);
    setKindLabels(kind);
    m_edit[1]->setFocus();
}

void Tform_bcdw::openForView(QWidget* list, PartnerKind kind, const QSqlRecord& row) {
    present(list);
    m_pages->setCurrentIndex(0);
    setMode(QStringLiteral("详细资料"), list);
    ActgysclearExecute();
    ActxggysExecute(row);
    m_label18->setText(m_edit[1]->text());
    setKindLabels(kind);
    // Save is hidden for viewing and shown again by closeEvent or by the next add or modify.
    m_save->hide();
}

void Tform_bcdw::BitBtn1Click() {
    if (m_edit[1]->text().isEmpty()) {
        dialogs::beep();
        dialogs::information(this, QStringLiteral("简称不可以为空"));
        m_edit[1]->setFocus();
        return;
    }
    // The kind comes from the main window's ticks at save time, not from the kind the dialog was
    // opened with; with no list or no tick the save does nothing.
    const std::optional<PartnerKind> kind = tickedPartnerKind();
    if (!list() || !kind)
        return;
    const auto service = [] { return PartnerService(Tform_data::current()->conn()); };
    RecordSave save;
    save.add = [this, &service, &kind] {
        // A duplicate short name keeps the dialog open with focus on the name, and the callback
        // answers false.
        if (service().add(*kind, code(), fields()) == PartnerService::AddResult::Duplicate) {
            dialogs::information(this, QStringLiteral("已经存在此简名相同的记录。"));
            m_edit[1]->setFocus();
            return false;
        }
        return true;
    };
    save.modify = [this, &service, &kind] {
        if (service().modify(*kind, oldName(), code(), fields()) == PartnerService::ModifyResult::NameTaken) {
            dialogs::information(this, QStringLiteral("已经存在简名相同的记录！"));
            m_edit[1]->setFocus();
            return false;
        }
        return true;
    };
    save.addedText = QStringLiteral("添加成功！");
    // After a successful add the dialog is cleared and given the next code so another partner can
    // be entered at once.
    save.next = [this, &kind] {
        m_pages->setCurrentIndex(0);
        ActgysclearExecute();
        showNextCode(*kind);
        m_edit[1]->setFocus();
    };
    save.changed = [this] { m_pages->setCurrentIndex(0); };
    saveRecord(save);
}

void Tform_bcdw::closeEvent(QCloseEvent* event) {
    MasterRecordDialog::closeEvent(event);
    // Only a close that went through restores the save button, so the next opening starts with it
    // shown.
    if (event->isAccepted())
        m_save->show();
}
