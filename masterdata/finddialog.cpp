/*
 * A search window shared by many lists. An opener fills the field box with its captions, sets the
 * caption and is disabled. 查询 looks up a handler in MasterFind by the window title and passes it
 * the field, comparison and value. A hit closes the window; no hit keeps it open with a message.
 * Closing re-enables each registered opener window, whichever one opened the search.
 */
#include "finddialog.h"

#include "masterfind.h"

#include "widgets/windowregistry.h"

#include "common/sql.h"
#include "platform/application.h"
#include "platform/dialogs.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

Tform_gyscx::Tform_gyscx(QWidget* parent) : widgets::FormWindow(parent) {
    setObjectName(QStringLiteral("form_gyscx"));
    setWindowTitle(QStringLiteral("查找"));
    resize(420, 180);
    auto* layout = new QVBoxLayout(this);
    auto* group = new QGroupBox(QStringLiteral("查询"), this);
    auto* grid = new QGridLayout(group);
    grid->addWidget(new QLabel(QStringLiteral("查询条件"), group), 0, 0);
    grid->addWidget(new QLabel(QStringLiteral("判断条件"), group), 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("查询内容"), group), 0, 2);
    m_field = new QComboBox(group);
    m_field->setObjectName(QStringLiteral("ComboBox1"));
    m_comparison = new QComboBox(group);
    m_comparison->setObjectName(QStringLiteral("ComboBox2"));
    // Two comparisons, with = chosen first; 查询 is the default button, and Enter in the value field
    // runs it too.
    m_comparison->addItems({QStringLiteral("="), QStringLiteral("like")});
    m_comparison->setCurrentIndex(0);
    m_value = new QLineEdit(group);
    m_value->setObjectName(QStringLiteral("Edit1"));
    grid->addWidget(m_field, 1, 0);
    grid->addWidget(m_comparison, 1, 1);
    grid->addWidget(m_value, 1, 2);
    grid->setColumnStretch(2, 1);
    layout->addWidget(group);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* find = new QPushButton(QStringLiteral("查询&F"), this);
    find->setObjectName(QStringLiteral("BitBtn1"));
    find->setDefault(true);
    auto* quit = new QPushButton(QStringLiteral("退出&X"), this);
    quit->setObjectName(QStringLiteral("BitBtn2"));
    buttons->addWidget(find);
    buttons->addWidget(quit);
    layout->addLayout(buttons);
    connect(find, &QPushButton::clicked, this, &Tform_gyscx::BitBtn1Click);
    connect(quit, &QPushButton::clicked, this, &Tform_gyscx::BitBtn2Click);
    connect(m_value, &QLineEdit::returnPressed, this, &Tform_gyscx::BitBtn1Click);
}

// closeEvent re-enables each of these windows that the registry returns.
QStringList Tform_gyscx::openers() {
    return {"TForm_ckzl",    "Tform_gyszl",   "Tform_ygzl",    "Tform_hpzl",   "Tform_rkcx_qb",
            "Tform_ckcx_qb", "Tform_tkcx_qb", "Tform_shcx_qb", "Tform_pdcx_qb", "Tform_thrk_cx_qb",
            "Tform_thckcx_qb"};
}

// The field captions replace those of any earlier opener and the first is chosen; the opener is
// disabled only after the window is shown.
void Tform_gyscx::openFor(QWidget* opener, const QString& caption, const QStringList& fieldCaptions) {
    m_field->clear();
    m_field->addItems(fieldCaptions);
    m_field->setCurrentIndex(0);
    setOwnedBy(opener);
    show();
    raise();
    setMode(caption, opener);
    if (opener)
        opener->setEnabled(false);
}

// Each showing empties the value and puts focus there, so an earlier search text is not kept.
void Tform_gyscx::showEvent(QShowEvent* event) {
    widgets::FormWindow::showEvent(event);
    m_value->clear();
    m_value->setFocus();
}

void Tform_gyscx::BitBtn1Click() {
    if (m_value->text().isEmpty()) {
        dialogs::beep();
        dialogs::information(this, QStringLiteral("请录入要查找的内容！"));
        m_value->setFocus();
        return;
    }
    // With no handler for the current title the click ends silently.
    const FindHandler find = MasterFind::shared().handler(windowTitle());
    if (!find)
        return;
    bool done = false;
    try {
        done = find({m_field->currentText(), m_comparison->currentText(), m_value->text()});
    } catch (const Failure& e) {
        platform::Application::reportError(e.text());
        return;
    }
    if (done) {
        close();
        return;
    }
    dialogs::beep();
    dialogs::information(this, QStringLiteral("没有你要查找的记录内容！"));
    m_value->setFocus();
}

void Tform_gyscx::BitBtn2Click() {
    close();
}

void Tform_gyscx::closeEvent(QCloseEvent* event) {
    // The openers are enabled before the base close runs.
    for (const QString& name : openers())
        if (QWidget* w = forms::window(name))
            w->setEnabled(true);
    widgets::FormWindow::closeEvent(event);
}
