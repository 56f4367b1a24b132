/*
 * Builds the warehouse entry dialog, fills or clears its four fields for an add or a change, and
 * hands its save to the base class's saveRecord. openForAdd and openForModify show the dialog over
 * the list window and set its mode; openForModify also copies the loaded name into a hidden label,
 * which oldName reads later as the key of a rename. BitBtn1Click checks the name and then gives
 * saveRecord an add callback and a modify callback, both calling WarehouseService and both showing
 * the same refusal when the name is taken.
 */
#include "warehousedialog.h"

#include "listwindow.h"

#include "shell/datamodule.h"
#include "widgets/recordform.h"

#include "common/sql.h"
#include "platform/application.h"
#include "platform/dialogs.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
const QString nameTaken = QStringLiteral("已经存在此仓库名称，请修改仓库名称！");
}

Tform_bcck::Tform_bcck(QWidget* parent) : MasterRecordDialog(QStringLiteral("TForm_ckzl"), parent) {
    setObjectName(QStringLiteral("form_bcck"));
    setWindowTitle(QStringLiteral("添加仓库"));
    resize(400, 300);
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    m_edit1 = new QLineEdit(this);
    m_edit1->setObjectName(QStringLiteral("Edit1"));
    m_edit2 = new QLineEdit(this);
    m_edit2->setObjectName(QStringLiteral("Edit2"));
    m_memo1 = new QPlainTextEdit(this);
    m_memo1->setObjectName(QStringLiteral("Memo1"));
    m_memo1->setFixedHeight(60);
    m_memo2 = new QPlainTextEdit(this);
    m_memo2->setObjectName(QStringLiteral("Memo2"));
    m_memo2->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    form->addRow(QStringLiteral("仓库名称："), m_edit1);
    form->addRow(QStringLiteral("仓库位置："), m_edit2);
    form->addRow(QStringLiteral("仓库地址："), m_memo1);
    form->addRow(QStringLiteral("备    注："), m_memo2);
    layout->addLayout(form, 1);
    m_label5 = new QLabel(this);
    m_label5->setObjectName(QStringLiteral("Label5"));
    // The label is never shown; it only stores the name that openForModify loaded, so typing a new
    // name into the name box leaves the key of the rename unchanged.
    m_label5->hide();

    const widgets::SaveQuit buttons = widgets::saveQuit(this, QStringLiteral("保存&A"));
    layout->addLayout(buttons.row);
    connect(buttons.save, &QPushButton::clicked, this, &Tform_bcck::BitBtn1Click);
    connect(buttons.quit, &QPushButton::clicked, this, &Tform_bcck::BitBtn2Click);

    // Enter moves on: name → position → address → remark.
    new widgets::EnterOrder(this, {m_edit1, m_edit2, m_memo1, m_memo2});
}

WarehouseFields Tform_bcck::fields() const {
    return {m_edit1->text(), m_edit2->text(), m_memo1->toPlainText(), m_memo2->toPlainText()};
}

void Tform_bcck::setFields(const WarehouseFields& f) {
    m_edit1->setText(f.ckmc);
    m_edit2->setText(f.ckwz);
    m_memo1->setPlainText(f.ckdz);
    m_memo2->setPlainText(f.bz);
}

QString Tform_bcck::oldName() const {
    return m_label5->text();
}

void Tform_bcck::Actckclear() {
    // A default WarehouseFields has four empty texts, so all four fields are cleared; the hidden
    // old name in the label is left as it was.
    setFields({});
}

void Tform_bcck::openForAdd(QWidget* list) {
    present(list);
    Actckclear();
    m_edit1->setFocus();
    setMode(QStringLiteral("添加仓库"), list);
}

void Tform_bcck::openForModify(QWidget* list, const WarehouseFields& f) {
    present(list);
    Actckclear();
    setFields(f);
    m_edit1->setFocus();
    setMode(QStringLiteral("修改仓库"), list);
    // The copy is taken after setFields, so the label holds the stored name: renaming "A" to "B"
    // later looks up "A" in modify.
    m_label5->setText(m_edit1->text());
}

void Tform_bcck::BitBtn1Click() {
    // Only an empty name is stopped here; WarehouseService checks with isEmpty as well, so
    // EmptyName cannot come back from the callbacks below.
    if (m_edit1->text().isEmpty()) {
        dialogs::beep();
        dialogs::information(this, QStringLiteral("仓库名称不可以为空"));
        m_edit1->setFocus();
        return;
    }
    // Each call makes a new WarehouseService on the connection of the current data module at the
    // moment the save runs.
    const auto service = [] { return WarehouseService(Tform_data::current()->conn()); };
    // Returning false makes the add or modify callback report a failed save, after the message is
    // shown and focus is back on the name box.
    const auto refused = [this] {
        dialogs::beep();
        dialogs::information(this, nameTaken);
        m_edit1->setFocus();
        return false;
    };
    RecordSave save;
    // Only Duplicate counts as refused; every other result is taken as saved.
    save.add = [&] { return service().add(fields()) == WarehouseService::AddResult::Duplicate ? refused() : true; };
    save.modify = [&] {
        return service().modify(oldName(), fields()) == WarehouseService::ModifyResult::NameTaken ? refused() : true;
    };
    save.addedText = QStringLiteral("添加仓库成功！");
    // After a successful add the fields are emptied and focus goes back to the name box, ready for
    // the next warehouse.
    save.next = [this] {
        Actckclear();
        m_edit1->setFocus();
    };
    saveRecord(save);
}
