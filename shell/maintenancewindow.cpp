/*
 * Builds a two-page maintenance window. The batch page first shows a warning; one click of its
 * button swaps the warning for a choice of kinds and a period, and a second click purges those
 * kinds through maintenance::purgeBatch. The single page takes a kind and a document number,
 * checks that the document exists, asks for confirmation and then calls
 * maintenance::purgeDocument. The batch button's own text records which step comes next. A
 * program-driven show resets both pages. Closing re-enables the window returned by mainWidget().
 */
#include "maintenancewindow.h"

#include "adminui.h"
#include "datamodule.h"
#include "loginstate.h"
#include "maintenance.h"
#include "widgets/datefield.h"

#include "common/dates.h"
#include "platform/dialogs.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {
// Both texts are compared against m_batch's text in BitBtn1Click, so the button's label is the
// only record of which step comes next.
const QString batchNext = QStringLiteral("下一步");
const QString batchRun = QStringLiteral("清理");

// Builds a read-only, frameless text box that serves as a multi-line label. Lines are joined with
// '\n', so an empty QString in the list gives a blank line. The colour is written into the style
// sheet as given.
QPlainTextEdit* memo(QWidget* parent, const QString& name, const QStringList& lines, const QString& colour) {
    auto* m = new QPlainTextEdit(lines.join(QLatin1Char('\n')), parent);
    m->setObjectName(name);
    m->setReadOnly(true);
    m->setFrameShape(QFrame::NoFrame);
    m->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(colour));
    return m;
}

// Both pages get a quit button made here, and both are connected to BitBtn2Click.
QPushButton* quitButton(QWidget* parent, const QString& name) {
    auto* b = new QPushButton(QStringLiteral("退出&X"), parent);
    b->setObjectName(name);
    return b;
}

// A box with the information icon and OK and Cancel, whose answer nobody reads.
void notice(QWidget* parent, const QString& text) {
    dialogs::show(parent, QStringLiteral("提示"), text, dialogs::Icon::Information, dialogs::Buttons::OkCancel);
}
} // namespace

// Widgets keep the object names of a form layout such as BitBtn1 or Memo1, and these names take
// part in lookups by name.
Tform_sjkwh::Tform_sjkwh(QWidget* parent) : widgets::FormWindow(parent) {
    setObjectName(QStringLiteral("form_sjkwh"));
    // Only a title and a close button are offered, with no minimise or maximise.
    setWindowFlags(Qt::Window | Qt::WindowCloseButtonHint | Qt::WindowTitleHint);
    resize(560, 360);

    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("PageControl1"));

    // 批量清理
    auto* batchPage = new QWidget(m_pages);
    batchPage->setObjectName(QStringLiteral("TabSheet1"));
    auto* picture = new QLabel(batchPage);
    picture->setObjectName(QStringLiteral("Image1"));
    picture->setFixedWidth(96);
    picture->setStyleSheet(QStringLiteral("background: #dfe7f2;"));
    m_hint = new QGroupBox(QStringLiteral("提示"), batchPage);
    m_hint->setObjectName(QStringLiteral("GroupBox1"));
    m_hint->setStyleSheet(QStringLiteral("QGroupBox { color: red; }"));
    auto* hintLayout = new QVBoxLayout(m_hint);
    hintLayout->addWidget(memo(m_hint, QStringLiteral("Memo1"),
                               {QStringLiteral("    数据库维护可以提升系统的运行速度，所以建议定期整理维护"), QString(),
                                QStringLiteral("数据库，以保证系统的运行速度。但是维护数据库是非常危险的"), QString(),
                                QStringLiteral("操作。所以必须慎重，建议用户在维护整理数据库前备份数据库"), QString(),
                                QStringLiteral("，以确保数据的安全性。")},
                               QStringLiteral("red")));
    m_choice = new QGroupBox(QStringLiteral("选择要整理的内容"), batchPage);
    m_choice->setObjectName(QStringLiteral("GroupBox2"));
    auto* choiceLayout = new QVBoxLayout(m_choice);
    auto* boxes = new QHBoxLayout;
    // The check boxes are numbered CheckBox1 to CheckBox5 in kinds() order. Each box's text is the
    // Kind::box string, and BitBtn1Click passes that text straight back to purgeBatch.
    int n = 0;
    for (const maintenance::Kind& k : maintenance::kinds()) {
        auto* box = new QCheckBox(k.box, m_choice);
        box->setObjectName(QStringLiteral("CheckBox%1").arg(++n));
        boxes->addWidget(box);
        m_kinds << box;
    }
    choiceLayout->addLayout(boxes);
    auto* choiceLine = new QFrame(m_choice);
    choiceLine->setFrameShape(QFrame::HLine);
    choiceLayout->addWidget(choiceLine);
    m_from = widgets::dateField(QStringLiteral("DateTimePicker1"), m_choice);
    m_to = widgets::dateField(QStringLiteral("DateTimePicker2"), m_choice);
    auto* period = new QHBoxLayout;
    period->addWidget(new QLabel(QStringLiteral("选择时间段：从"), m_choice));
    period->addWidget(m_from);
    period->addWidget(new QLabel(QStringLiteral("到"), m_choice));
    period->addWidget(m_to);
    period->addStretch();
    choiceLayout->addLayout(period);
    auto* warning = new QLabel(QStringLiteral("注意：选中的内容,此段时间内的单据将被清除。"), m_choice);
    warning->setObjectName(QStringLiteral("Label3"));
    warning->setStyleSheet(QStringLiteral("color: red; font-weight: bold;"));
    choiceLayout->addWidget(warning);
    m_batch = new QPushButton(batchNext, batchPage);
    m_batch->setObjectName(QStringLiteral("BitBtn1"));
    auto* batchQuit = quitButton(batchPage, QStringLiteral("BitBtn2"));

    auto* batchLayout = new QGridLayout(batchPage);
    batchLayout->addWidget(picture, 0, 0);
    // m_hint and m_choice share cell (0,1). Only one is visible at a time: m_choice is hidden at
    // the end of the constructor and in showEvent, and the first batch click swaps them.
    batchLayout->addWidget(m_hint, 0, 1);
    batchLayout->addWidget(m_choice, 0, 1);
    auto* batchLine = new QFrame(batchPage);
    batchLine->setFrameShape(QFrame::HLine);
    batchLayout->addWidget(batchLine, 1, 0, 1, 2);
    auto* batchButtons = new QHBoxLayout;
    batchButtons->addStretch();
    batchButtons->addWidget(m_batch);
    batchButtons->addWidget(batchQuit);
    batchLayout->addLayout(batchButtons, 2, 0, 1, 2);
    batchLayout->setColumnStretch(1, 1);
    m_pages->addTab(batchPage, QStringLiteral("批量清理"));

    // 单条单据清理
    auto* singlePage = new QWidget(m_pages);
    singlePage->setObjectName(QStringLiteral("TabSheet2"));
    m_kind = new QComboBox(singlePage);
    m_kind->setObjectName(QStringLiteral("ComboBox1"));
    // Editable with NoInsert, so typed text is never added to the list. currentText() can
    // therefore be any string, and BitBtn3Click checks it with kindOfItem.
    m_kind->setEditable(true);
    m_kind->setInsertPolicy(QComboBox::NoInsert);
    // The four kinds that have single-page items, plus an empty entry. 盘点单据 has no item and is not
    // offered, and choosing the empty entry is refused in BitBtn3Click.
    m_kind->addItems({QStringLiteral("入库单"), QStringLiteral("出库单"), QStringLiteral("调库单"),
                      QStringLiteral("损耗单"), QString()});
    m_number = new QLineEdit(singlePage);
    m_number->setObjectName(QStringLiteral("Edit1"));
    auto* caution = new QGroupBox(QStringLiteral("警告："), singlePage);
    caution->setObjectName(QStringLiteral("GroupBox3"));
    auto* cautionLayout = new QHBoxLayout(caution);
    auto* cautionPicture = new QLabel(caution);
    cautionPicture->setObjectName(QStringLiteral("Image2"));
    cautionPicture->setFixedSize(32, 32);
    cautionPicture->setStyleSheet(QStringLiteral("background: #f2d0d0;"));
    cautionLayout->addWidget(cautionPicture);
    cautionLayout->addWidget(
        memo(caution, QStringLiteral("Memo2"),
             {QStringLiteral("  清除的单据并不记帐，可能对汇总分析的结果产"), QStringLiteral("生差异，所以请慎重。")},
             QStringLiteral("black")),
        1);
    auto* purge = new QPushButton(QStringLiteral("开始清除&D"), singlePage);
    purge->setObjectName(QStringLiteral("BitBtn3"));
    auto* singleQuit = quitButton(singlePage, QStringLiteral("BitBtn4"));
    auto* singleLayout = new QGridLayout(singlePage);
    singleLayout->addWidget(new QLabel(QStringLiteral("请选择要清理的单据类型："), singlePage), 0, 0);
    singleLayout->addWidget(m_kind, 0, 1);
    singleLayout->addWidget(new QLabel(QStringLiteral("请录入要清除的单据编号："), singlePage), 1, 0);
    singleLayout->addWidget(m_number, 1, 1);
    singleLayout->addWidget(caution, 2, 0, 1, 2);
    auto* singleButtons = new QHBoxLayout;
    singleButtons->addStretch();
    singleButtons->addWidget(purge);
    singleButtons->addWidget(singleQuit);
    singleLayout->addLayout(singleButtons, 3, 0, 1, 2);
    // The warning row takes the page's spare height, which keeps the buttons at the bottom.
    singleLayout->setRowStretch(2, 1);
    m_pages->addTab(singlePage, QStringLiteral("单条单据清理"));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_pages);

    connect(m_batch, &QPushButton::clicked, this, &Tform_sjkwh::BitBtn1Click);
    connect(batchQuit, &QPushButton::clicked, this, &Tform_sjkwh::BitBtn2Click);
    connect(purge, &QPushButton::clicked, this, &Tform_sjkwh::BitBtn3Click);
    connect(singleQuit, &QPushButton::clicked, this, &Tform_sjkwh::BitBtn2Click);
    // The batch page opens on the warning step.
    m_choice->hide();
}

void Tform_sjkwh::showEvent(QShowEvent* event) {
    widgets::FormWindow::showEvent(event);
    // A spontaneous show, such as a restore from minimised, keeps what the user entered. Only a
    // show caused by the program resets both pages.
    if (event->spontaneous())
        return;
    m_batch->setText(batchNext);
    m_hint->show();
    m_choice->hide();
    const QDate today = dates::Clock::today();
    // The default period runs from 365 days before today to 90 days before today. The last 90 days
    // are left out unless the user changes the dates.
    m_to->setDate(today.addDays(-90));
    m_from->setDate(today.addDays(-365));
    m_kind->setEditText(QString());
    m_number->clear();
}

void Tform_sjkwh::closeEvent(QCloseEvent* event) {
    widgets::FormWindow::closeEvent(event);
    // Re-enables the window that mainWidget() returns, if there is one, because windows opened
    // from the main window are shown while it is disabled.
    if (QWidget* main = mainWidget())
        main->setEnabled(true);
}

void Tform_sjkwh::BitBtn1Click() {
    // First click: swap the warning for the choices and relabel the button, so the next click
    // purges.
    if (m_batch->text() == batchNext) {
        m_hint->hide();
        m_choice->show();
        m_batch->setText(batchRun);
        return;
    }
    // The purge runs only when the user answers yes.
    if (!dialogs::ask(this, QStringLiteral("你确定要整理数据库，数据库整理后不可恢复！")))
        return;
    QStringList ticked;
    // Only ticked boxes are passed on. If none is ticked, purgeBatch deletes nothing and the
    // completion notice still appears.
    for (const QCheckBox* b : m_kinds)
        if (b->isChecked())
            ticked << b->text();
    try {
        // The busy cursor lasts until this block ends, whether purgeBatch returns or throws.
        adminui::BusyCursor busy(this);
        maintenance::purgeBatch(Tform_data::current()->conn(), ticked, m_from->date(), m_to->date());
    } catch (const std::exception&) {
        notice(this, QStringLiteral("整理数据库出错，请选择后重新整理！"));
        return;
    }
    notice(this, QStringLiteral("数据库整理完毕！"));
    // After success the boxes are unticked, but the period and the step stay as they are.
    for (QCheckBox* b : m_kinds)
        b->setChecked(false);
}

void Tform_sjkwh::BitBtn2Click() {
    close();
}

void Tform_sjkwh::BitBtn3Click() {
    const QString kindText = m_kind->currentText();
    const QString number = m_number->text();
    // The checks run in order: kind chosen, number entered, kind known, document present, user
    // confirms. Each failure shows its own message and stops.
    if (kindText.isEmpty()) {
        dialogs::information(this, QStringLiteral("请选择要清理的单据类型！"));
        return;
    }
    if (number.isEmpty()) {
        dialogs::information(this, QStringLiteral("请录入要清理的单据编号！"));
        return;
    }
    const QString failed = QStringLiteral("对不起，清除单据出错，请重新选择清理！");
    const maintenance::Kind* kind = maintenance::kindOfItem(kindText);
    // Typed text that names no kind gets the same message as a failed purge.
    if (!kind) {
        dialogs::information(this, failed);
        return;
    }
    const QSqlDatabase set = Tform_data::current()->conn();
    try {
        // The existence check and the purge share one try block, so a database error in either
        // shows the generic failure message.
        if (!maintenance::documentExists(set, *kind, number)) {
            dialogs::information(this, QStringLiteral("对不起，你要清理的单据不存在，请查看单据编号是否正确！"));
            return;
        }
        if (!dialogs::confirm(this,
                              QStringLiteral("单据清除后不可恢复，你确定要清除单据编号为【") + number +
                                  QStringLiteral("】的单据吗？"),
                              QStringLiteral("确认")))
            return;
        // Runs only after the user confirms. purgeDocument deletes the header, the lines and the
        // audit-queue row together.
        maintenance::purgeDocument(set, *kind, number);
    } catch (const std::exception&) {
        dialogs::information(this, failed);
        return;
    }
    dialogs::information(this, QStringLiteral("你录入的单据已经成功被清除！"));
}
