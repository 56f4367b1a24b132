/*
 * Provides the dialog that changes one stock row, either as a cost change or as a correction.
 * openFor sets the caption from the mode, fills the read-only identity fields and enables the
 * quantity edit only for the correction. mode() later reads the mode back from the window title,
 * so the caption and the mode must stay in step. BitBtn1Click confirms, checks the texts, checks
 * the right, then writes through StockCorrection. On success it emits saved and closes.
 */
#include "stockcorrectiondialog.h"

#include "shell/datamodule.h"
#include "shell/loginstate.h"
#include "shell/rightsgate.h"

#include "common/dates.h"
#include "common/number.h"
#include "common/sql.h"
#include "platform/application.h"
#include "platform/dialogs.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSqlRecord>
#include <QVBoxLayout>

using queries::StockCorrection;

namespace {
const QString kCostCaption = QStringLiteral("成本均价修改");
const QString kCorrectionCaption = QStringLiteral("库存量校正");
} // namespace

Tform_pjdjxg::Tform_pjdjxg(QWidget* parent) : widgets::FormWindow(parent) {
    setObjectName(QStringLiteral("form_pjdjxg"));
    setWindowTitle(kCostCaption);
    auto* layout = new QVBoxLayout(this);
    auto* content = new QGroupBox(QStringLiteral("修改内容"), this);
    auto* form = new QFormLayout(content);
    // Each edit gets an object name because a refusal names its focus edit ("Edit3" or "Edit4")
    // and findChild looks it up.
    const auto edit = [&](const char* name, const char* label) {
        auto* e = new QLineEdit(content);
        e->setObjectName(QLatin1String(name));
        e->setMinimumWidth(180);
        form->addRow(QString::fromUtf8(label), e);
        return e;
    };
    m_code = edit("Edit1", "货品编码：");
    m_name = edit("Edit2", "货品简名：");
    m_warehouse = edit("Edit5", "仓库名称：");
    m_quantity = edit("Edit3", "数         量：");
    m_cost = edit("Edit4", "成本均价：");
    // The identity fields are only shown. The write targets m_row, never these texts.
    for (QLineEdit* e : {m_code, m_name, m_warehouse})
        e->setEnabled(false);
    for (QLineEdit* e : {m_quantity, m_cost})
        e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[-.0-9]*")), e));
    layout->addWidget(content);

    auto* actions = new QGroupBox(QStringLiteral("操作"), this);
    auto* row = new QHBoxLayout(actions);
    m_ok = new QPushButton(QStringLiteral("确定&S"), actions);
    m_ok->setObjectName(QStringLiteral("BitBtn1"));
    auto* exit = new QPushButton(QStringLiteral("退出&X"), actions);
    exit->setObjectName(QStringLiteral("BitBtn2"));
    row->addWidget(m_ok);
    row->addWidget(exit);
    layout->addWidget(actions);

    // Pressing Enter moves focus from quantity to cost and then to 确定. It never presses the
    // button.
    connect(m_quantity, &QLineEdit::returnPressed, m_cost, qOverload<>(&QWidget::setFocus));
    connect(m_cost, &QLineEdit::returnPressed, m_ok, qOverload<>(&QWidget::setFocus));
    connect(m_ok, &QPushButton::clicked, this, &Tform_pjdjxg::BitBtn1Click);
    connect(exit, &QPushButton::clicked, this, &Tform_pjdjxg::BitBtn2Click);
}

StockCorrection::Mode Tform_pjdjxg::mode() const {
    // Any title other than the correction caption reads as the cost change, including before
    // openFor has run.
    return windowTitle() == kCorrectionCaption ? StockCorrection::Mode::Correction : StockCorrection::Mode::CostChange;
}

void Tform_pjdjxg::openFor(StockCorrection::Mode mode, const QSqlRecord& row, QWidget* opener) {
    const bool correction = mode == StockCorrection::Mode::Correction;
    m_quantity->setEnabled(correction);
    setMode(correction ? kCorrectionCaption : kCostCaption, opener);
    // The row's identity is captured at opening. The write uses only these keys, the listed jm and
    // the two edited texts.
    m_row = {row.value(QStringLiteral("seq")).toLongLong(), row.value(QStringLiteral("ckmc")).toString(),
             row.value(QStringLiteral("bm")).toString()};
    show();
    raise();
    m_code->setText(m_row.bm);
    m_name->setText(row.value(QStringLiteral("jm")).toString());
    m_warehouse->setText(m_row.ckmc);
    m_quantity->setText(num::plainNumber(row.value(QStringLiteral("sl"))));
    m_cost->setText(num::plainNumber(row.value(QStringLiteral("pjdj"))));
    m_cost->setFocus();
    if (opener)
        opener->setEnabled(false);
}

void Tform_pjdjxg::BitBtn1Click() {
    const StockCorrection::Mode m = mode();
    const bool cost = m == StockCorrection::Mode::CostChange;
    // The question comes before validation. Answering no leaves the dialog open and unchanged.
    dialogs::beep();
    if (!dialogs::ask(this, cost ? QStringLiteral("你确定要更改当前的货品库存成本均价记录吗？")
                                 : QStringLiteral("你确定要校正当前库存量记录吗?，是否继续？")))
        return;
    const queries::CorrectionInput input{m_row, m_name->text(), m_quantity->text(), m_cost->text()};
    if (const auto refusal = StockCorrection::check(m, input)) {
        dialogs::beep();
        dialogs::information(this, refusal->text);
        // If no child edit carries the refusal's name, the message still shows but focus stays
        // where it was.
        if (auto* e = findChild<QLineEdit*>(refusal->focus))
            e->setFocus();
        return;
    }
    try {
        // Reached from a summary without its menu command, so the right of the mode is asked here.
        if (!rights::check(this, StockCorrection::rightKey(m)))
            return;
        const QSqlDatabase db = Tform_data::current()->conn();
        // xsdcd supplies the amount mask that both writes use to round je.
        const QString mask = LoginState::instance().xsdcd();
        const StockCorrection::Result r = cost ? StockCorrection::changeCost(db, input, mask, dates::Clock::today())
                                               : StockCorrection::correct(db, input, mask);
        // On RowGone the dialog stays open and saved is not emitted, so the list is not shown
        // again.
        if (r == StockCorrection::Result::RowGone) {
            dialogs::beep();
            dialogs::error(this, QStringLiteral("此条库存记录已不存在，本次修改没有保存！"));
            return;
        }
    } catch (const sql::Error& e) {
        platform::Application::reportError(e.text());
        return;
    }
    dialogs::information(this, cost ? QStringLiteral("成本均价修改成功。") : QStringLiteral("库存量校正成功。"));
    // saved is emitted before close, so the stock list lists the changed row again.
    emit saved();
    close();
}

void Tform_pjdjxg::BitBtn2Click() {
    close();
}
