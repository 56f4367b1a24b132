/*
 * Shows the rows of the last evaluation of an assembly or dismantling in a fixed grid of 12 rows
 * and 8 columns, with the totals in a status line. openFor copies the caller's labels and values
 * into the read-only header boxes, empties the grid and status, and opens the window modal. The
 * three filter buttons each call list with a filter number; list reads the listing through
 * Documents::listEvaluation on the data module's sc connection and writes it into the grid and
 * status. grid and totals let callers read what the last listing left there.
 */
#include "evaluationreportwindow.h"

#include "datamodule.h"
#include "documents.h"
#include "modulemainwindow.h"
#include "modulewidgets.h"

#include "common/sql.h"
#include "platform/application.h"
#include "platform/columnfit.h"
#include "platform/dialogs.h"
#include "widgets/windowplacement.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace zelmar {

Tform_pgxxb::Tform_pgxxb(QWidget* parent) : widgets::FormWindow(parent) {
    setObjectName(QStringLiteral("Tform_pgxxb"));
    resize(640, 420);
    // The window is placed over the owner window, using the main window that the lambda returns.
    widgets::placeOnScreen(this, widgets::Placement::OverOwner, [] { return mainWindow(); });
    auto* bar = new QHBoxLayout;
    auto* shortOnes = makeButton(QStringLiteral("数量不够货品&N"), QStringLiteral("ToolButton1"), this);
    auto* enough = makeButton(QStringLiteral("数量足够货品&Z"), QStringLiteral("ToolButton2"), this);
    auto* all = makeButton(QStringLiteral("全部&Q"), QStringLiteral("ToolButton3"), this);
    auto* quit = makeButton(QStringLiteral("退出&X"), QStringLiteral("ToolButton11"), this);
    for (QPushButton* b : {shortOnes, enough, all, quit})
        bar->addWidget(b);
    bar->addStretch();
    auto* panel = new QHBoxLayout;
    m_label1 = new QLabel(QStringLiteral("组装货品名称："), this);
    m_label1->setObjectName(QStringLiteral("Label1"));
    m_label2 = new QLabel(QStringLiteral("组装数量："), this);
    m_label2->setObjectName(QStringLiteral("Label2"));
    m_edit1 = new QLineEdit(this);
    m_edit1->setObjectName(QStringLiteral("Edit1"));
    m_edit2 = new QLineEdit(this);
    m_edit2->setObjectName(QStringLiteral("Edit2"));
    m_edit3 = new QLineEdit(this);
    m_edit3->setObjectName(QStringLiteral("Edit3"));
    // These boxes only show what openFor passes in, so they take no typing.
    for (QLineEdit* e : {m_edit1, m_edit2, m_edit3})
        e->setReadOnly(true);
    panel->addWidget(m_label1);
    panel->addWidget(m_edit1);
    panel->addWidget(m_label2);
    panel->addWidget(m_edit2);
    panel->addWidget(new QLabel(QStringLiteral("仓库名称："), this));
    panel->addWidget(m_edit3);
    // The row count is fixed at 12, and list writes no more rows than that.
    m_grid = new QTableWidget(12, 8, this);
    m_grid->setObjectName(QStringLiteral("StringGrid1"));
    m_grid->setHorizontalHeaderLabels({QStringLiteral(" 货品简名"), QStringLiteral(" 货品编码"),
                                       QStringLiteral(" 型    号"), QStringLiteral(" 规    格"), QStringLiteral("单位"),
                                       QStringLiteral("库存数量"), QStringLiteral("组/拆所需数量"),
                                       QStringLiteral("剩余数量")});
    // Pixel widths for the eight columns, in header order; the loop below reads exactly eight
    // entries.
    const int widths[] = {120, 60, 60, 60, 30, 65, 75, 65};
    for (int c = 0; c < 8; ++c)
        m_grid->setColumnWidth(c, widths[c]);
    m_grid->verticalHeader()->setDefaultSectionSize(22);
    platform::keepColumnsFitted(m_grid);
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("StatusBar1"));
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addLayout(panel);
    layout->addWidget(m_grid, 1);
    layout->addWidget(m_status);
    // Button to filter: the 数量不够 button calls list(1), the 数量足够 button calls list(2), and 全部 calls
    // list(0).
    platform::connectGuarded(shortOnes, &QPushButton::clicked, this, &Tform_pgxxb::ActlitExecute);
    platform::connectGuarded(enough, &QPushButton::clicked, this, &Tform_pgxxb::ActbigExecute);
    platform::connectGuarded(all, &QPushButton::clicked, this, &Tform_pgxxb::ActqbExecute);
    connect(quit, &QPushButton::clicked, this, &QWidget::close);
}

void Tform_pgxxb::openFor(const QString& caption, const QString& nameLabel, const QString& quantityLabel,
                          const QString& name, const QString& quantity, const QString& warehouse) {
    m_label1->setText(nameLabel);
    m_label2->setText(quantityLabel);
    m_edit1->setText(name);
    m_edit2->setText(quantity);
    m_edit3->setText(warehouse);
    // clearContents removes the cell items but keeps the 12 rows and the headers, so rows of a
    // previously evaluated document do not show before a filter is chosen.
    m_grid->clearContents();
    m_status->clear();
    openModal(caption);
}

// This is whatever the status label holds. It is empty after openFor until a filter has been
// listed.
QString Tform_pgxxb::totals() const {
    return m_status->text();
}

void Tform_pgxxb::list(int filter) {
    // The grid is cleared first so a shorter listing leaves no stale rows. If the query throws,
    // the grid stays empty while the status label keeps the earlier totals.
    m_grid->clearContents();
    try {
        const EvaluationListing l = Documents::listEvaluation(Tform_data::instance().sc(), filter);
        // A listing longer than the grid is cut off. For example, 20 rows shows rows 0 to 11 only,
        // while the totals text still comes from the whole listing.
        for (int i = 0; i < l.rows.size() && i < m_grid->rowCount(); ++i) {
            const EvaluationRow& r = l.rows.at(i);
            // The cell order must match the header labels set in the constructor.
            const QStringList cells{r.jm, r.bm, r.xh, r.gg, r.dw, r.sl, r.sxsl, r.slce};
            for (int c = 0; c < 8; ++c)
                m_grid->setItem(i, c, new QTableWidgetItem(cells.at(c)));
        }
        m_status->setText(l.totals);
    } catch (const sql::Error& e) {
        dialogs::error(this, e.text());
    }
}

// Filter 0 lists every row.
void Tform_pgxxb::ActqbExecute() {
    list(0);
}

// Filter 1 is the button labelled for goods of insufficient quantity.
void Tform_pgxxb::ActlitExecute() {
    list(1);
}

// Filter 2 is the button labelled for goods of sufficient quantity.
void Tform_pgxxb::ActbigExecute() {
    list(2);
}

} // namespace zelmar
