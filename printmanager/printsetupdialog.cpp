/*
 * Builds a stacked set of pages over a copy of the grid's print settings. The pages are a column
 * page, which lists each grid column with a tick beside a three-column alignment table marked with
 * stars, and five line pages for title, subtitle, head, foot and page number, reached from
 * selector buttons down the left. Per-column state lives in parallel lists indexed by grid column
 * (alignment, number format, printed, hidden); tick changes and alignment double-clicks update
 * them and redraw that column's stars. Font buttons write straight into the settings copy, while
 * line texts, ticks and radio choices stay in the controls until apply() reads them and stores
 * everything into the grid. Paper size and orientation chosen in the page dialog go to the shared
 * printer page at once.
 */
#include "printsetupdialog.h"

#include "widgets/windowplacement.h"

#include "gridprint.h"
#include "modal.h"

#include <QCheckBox>
#include <QFontDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPageSetupDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QStyle>
#include <QTableWidget>
#include <QVBoxLayout>
#include <cmath>

namespace qxprinter {
namespace {

// Radio order: 居左, 居中, 居右; codes: 0 left, 2 centre, 1 right.
int radioOf(int code) {
    // PrintLeft maps to radio 0 and PrintRight to radio 2; any other code, including an unknown
    // one, shows as the centre radio.
    return code == PrintLeft ? 0 : (code == PrintRight ? 2 : 1);
}
int codeOf(int radio) {
    // Radio 1, or any value other than 0 and 2, becomes PrintCentre.
    return radio == 0 ? PrintLeft : (radio == 2 ? PrintRight : PrintCentre);
}

QFont toQFont(const FontSpec& f) {
    QFont q(f.name);
    // Fractional sizes are rounded up, so 10.5 points becomes 11; the style bits are 1 bold, 2
    // italic, 4 underline and 8 strike-out.
    q.setPointSize(int(std::ceil(f.size)));
    q.setBold(f.style & 1);
    q.setItalic(f.style & 2);
    q.setUnderline(f.style & 4);
    q.setStrikeOut(f.style & 8);
    return q;
}

FontSpec fromQFont(const QFont& q, int color) {
    // The size is rounded up again, and the colour is carried over from the caller because the
    // font dialog does not choose one.
    return {q.family(), double(std::ceil(q.pointSizeF())),
            (q.bold() ? 1 : 0) | (q.italic() ? 2 : 0) | (q.underline() ? 4 : 0) | (q.strikeOut() ? 8 : 0), color};
}

// A button that opens the font dialog on one of the settings' fonts.
QPushButton* fontButton(QWidget* parent, const QString& caption, FontSpec* font) {
    auto* b = new QPushButton(caption, parent);
    QObject::connect(b, &QPushButton::clicked, parent, [parent, font] {
        bool ok = false;
        const QFont chosen = QFontDialog::getFont(&ok, toQFont(*font), parent);
        // A cancelled dialog leaves the font unchanged.
        if (ok)
            *font = fromQFont(chosen, font->color);
    });
    return b;
}

} // namespace

TFCOM_PRINTSETUP::TFCOM_PRINTSETUP(const GridModel& grid, QWidget* parent)
    : QDialog(parent), m_settings(grid.printSettings) {
    setObjectName(QStringLiteral("FCOM_PRINTSETUP"));
    setWindowTitle(QStringLiteral("打印设置"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

    m_pages = new QStackedWidget(this);
    auto* selectors = new QVBoxLayout;

    // 选择打印列
    auto* columnsPage = new QWidget(m_pages);
    m_columns = new QListWidget(columnsPage);
    m_columns->setObjectName(QStringLiteral("CheckListBox1"));
    // One row per grid column, in step with the list lines beside it.
    m_align = new QTableWidget(grid.columnCount(), 3, columnsPage);
    m_align->setObjectName(QStringLiteral("StringGrid1"));
    m_align->setHorizontalHeaderLabels({QStringLiteral("左"), QStringLiteral("中"), QStringLiteral("右")});
    m_align->verticalHeader()->hide();
    // Cells are never edited; an alignment changes only by double-click through setColumnAlign().
    m_align->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Three columns the width of their captions, all in view beside the vertical scroll bar a long list brings.
    const int alignColumn = std::max(28, m_align->fontMetrics().horizontalAdvance(QStringLiteral("右")) + 16);
    m_align->horizontalHeader()->setMinimumSectionSize(alignColumn);
    m_align->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    m_align->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_align->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The width is three alignment columns plus both frame edges, the scroll bar and two spare
    // pixels, e.g. 3 × 28 = 84 plus the frames and bar.
    m_align->setFixedWidth(3 * alignColumn + 2 * m_align->frameWidth() +
                           m_align->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, m_align) + 2);
    // Row height is font height + 4, the same as the list items' size hint, so each alignment row
    // sits level with its column's list line.
    m_align->verticalHeader()->setDefaultSectionSize(m_columns->fontMetrics().height() + 4);
    for (int c = 0; c < grid.columnCount(); ++c) {
        // The caption pads the column number to two digits, e.g. column 3 reads "第03列  " followed
        // by its caption; a missing caption gives an empty name.
        auto* item = new QListWidgetItem(
            QStringLiteral("第%1列  %2").arg(c + 1, 2, 10, QLatin1Char('0')).arg(grid.chooserCaptions().value(c)),
            m_columns);
        // A column hidden in the grid prints on no road: it shows unticked and cannot be ticked here.
        item->setFlags(grid.hiddenColumn(c) ? Qt::ItemFlags()
                                            : Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        // The itemChanged handler is connected only after this loop, so these initial ticks do not
        // go through it; the parallel lists below are filled by hand instead.
        item->setCheckState(grid.printedColumn(c) ? Qt::Checked : Qt::Unchecked);
        item->setSizeHint(QSize(0, m_columns->fontMetrics().height() + 4));
        m_aligns << grid.alignment(c);
        m_numberFormats << grid.numberFormat(c);
        m_printed << grid.printedColumn(c);
        m_hidden << grid.hiddenColumn(c);
        // Called once the column's entries are in all the lists; the first call also creates the
        // row's three cells.
        refreshStars(c);
    }
    connect(m_columns, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem* item) { toggleColumn(m_columns->row(item)); });
    // Runs for any change to an item, re-reading its tick; unticking clears the stars but keeps
    // the column's stored alignment.
    connect(m_columns, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
        const int c = m_columns->row(item);
        m_printed[c] = item->checkState() == Qt::Checked;
        refreshStars(c);
    });
    // The table row is the column index and the table column the alignment 0, 1 or 2.
    connect(m_align, &QTableWidget::cellDoubleClicked, this, [this](int row, int col) { setColumnAlign(row, col); });
    m_bodyRow = new QCheckBox(QStringLiteral("当打印行数小于页宽时,是否打印整页"), columnsPage);
    m_bodyRow->setObjectName(QStringLiteral("CheckBox1"));
    m_bodyRow->setChecked(m_settings.bodyRow);
    auto* cl = new QGridLayout(columnsPage);
    cl->addWidget(new QLabel(QStringLiteral("选择打印列："), columnsPage), 0, 0);
    cl->addWidget(new QLabel(QStringLiteral("对齐方式:"), columnsPage), 0, 1);
    cl->addWidget(m_columns, 1, 0);
    cl->addWidget(m_align, 1, 1);
    cl->addWidget(m_bodyRow, 2, 0, 1, 2);
    cl->setColumnStretch(0, 3);
    cl->setColumnStretch(1, 1);
    m_pages->addWidget(columnsPage);

    // These five pages go after the column page, so stack index 0 is the columns and 1 to 5 are
    // title to page number; showPage() depends on this order.
    const QString what[] = {QStringLiteral("主标题"), QStringLiteral("副标题"), QStringLiteral("表眉"),
                            QStringLiteral("表尾"), QStringLiteral("页标")};
    const QString fontCaptions[] = {QStringLiteral("主标题字体设置"), QStringLiteral("副标题字体设置"),
                                    QStringLiteral("表眉/表尾字体设置"), QStringLiteral("表眉/表尾字体设置"),
                                    QString()};
    for (int i = 0; i < 5; ++i)
        m_pages->addWidget(linePage(i, what[i], fontCaptions[i]));

    const QStringList captions{
        QStringLiteral("边界及纸张设置"), QStringLiteral("主标题设置"),   QStringLiteral("副标题设置"),
        QStringLiteral("表眉设置"),       QStringLiteral("表尾设置"),     QStringLiteral("页标设置"),
        QStringLiteral("表头字体设置"),   QStringLiteral("表体字体设置"), QStringLiteral("选择打印列")};
    m_selectors = captions;
    for (const QString& caption : captions) {
        auto* b = new QPushButton(caption, this);
        // The paper button and the two font buttons act at once; the remaining six switch pages by
        // caption.
        if (caption == QStringLiteral("边界及纸张设置"))
            connect(b, &QPushButton::clicked, this, &TFCOM_PRINTSETUP::pageSetup);
        else if (caption == QStringLiteral("表头字体设置") || caption == QStringLiteral("表体字体设置")) {
            // The target font is fixed once per button, so each button always edits the same
            // member of the copy.
            FontSpec* font = caption == QStringLiteral("表头字体设置") ? &m_settings.topFont : &m_settings.bodyFont;
            connect(b, &QPushButton::clicked, this, [this, font] {
                bool ok = false;
                const QFont chosen = QFontDialog::getFont(&ok, toQFont(*font), this);
                if (ok)
                    *font = fromQFont(chosen, font->color);
            });
        } else
            connect(b, &QPushButton::clicked, this, [this, caption] { showPage(caption); });
        selectors->addWidget(b);
    }
    selectors->addStretch();

    auto* ok = new QPushButton(QStringLiteral("确认"), this);
    ok->setObjectName(QStringLiteral("BitBtn1"));
    auto* cancel = new QPushButton(QStringLiteral("取消"), this);
    cancel->setObjectName(QStringLiteral("BitBtn2"));
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* body = new QHBoxLayout;
    body->addLayout(selectors);
    body->addWidget(m_pages, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(body);
    layout->addLayout(buttons);
    resize(560, 360);
    // The dialog is fixed at the layout's preferred size, but never smaller than 560 by 360.
    setFixedSize(sizeHint().expandedTo(QSize(560, 360)));
    widgets::placeOnScreen(this, widgets::Placement::Centred);
}

QWidget* TFCOM_PRINTSETUP::linePage(int i, const QString& what, const QString& fontCaption) {
    // Index 4, the page number, has no line and no font, so its page has only the tick and radios
    // and its text stays nullptr.
    PrintLine* lines[] = {&m_settings.title, &m_settings.subTitle, &m_settings.head, &m_settings.foot, nullptr};
    // Head and foot both point at headFont, so either page's font button edits the same font.
    FontSpec* fonts[] = {&m_settings.titleFont, &m_settings.subTitleFont, &m_settings.headFont, &m_settings.headFont,
                         nullptr};
    auto* page = new QWidget(m_pages);
    auto* l = new QVBoxLayout(page);
    LineControls& c = m_lines[i];
    c.print = new QCheckBox(QStringLiteral(" 打印") + what, page);
    // The page-number page takes its tick from the settings' pageNo flag.
    c.print->setChecked(lines[i] ? lines[i]->print : m_settings.pageNo);
    l->addWidget(c.print);
    c.text = nullptr;
    if (lines[i]) {
        auto* row = new QHBoxLayout;
        row->addWidget(new QLabel(what + QStringLiteral("："), page));
        c.text = new QLineEdit(lines[i]->text, page);
        row->addWidget(c.text, 1);
        l->addLayout(row);
        l->addWidget(fontButton(page, fontCaption, fonts[i]));
    }
    // For example, a stored PrintRight checks the third radio, 居右.
    const int code = lines[i] ? lines[i]->align : m_settings.pageNoAlign;
    const QString sides[] = {QStringLiteral("居左"), QStringLiteral("居中"), QStringLiteral("居右")};
    auto* radios = new QHBoxLayout;
    for (int r = 0; r < 3; ++r) {
        c.align[r] = new QRadioButton(what + sides[r], page);
        // radioOf() returns only 0, 1 or 2, so exactly one radio starts checked.
        c.align[r]->setChecked(radioOf(code) == r);
        radios->addWidget(c.align[r]);
    }
    l->addLayout(radios);
    l->addStretch();
    return page;
}

void TFCOM_PRINTSETUP::showPage(const QString& selector) {
    // The order matches the stack indexes; a caption not in this list fails the index test and
    // leaves the current page shown.
    static const QStringList pageOf{QStringLiteral("选择打印列"), QStringLiteral("主标题设置"),
                                    QStringLiteral("副标题设置"), QStringLiteral("表眉设置"),
                                    QStringLiteral("表尾设置"),   QStringLiteral("页标设置")};
    const int i = int(pageOf.indexOf(selector));
    if (i >= 0)
        m_pages->setCurrentIndex(i);
}

// A star appears only in a printed column's cell for its alignment: a printed column aligned 2
// gets "*" under 右, an unprinted one three blanks.
void TFCOM_PRINTSETUP::refreshStars(int col) {
    for (int a = 0; a < 3; ++a) {
        QTableWidgetItem* item = m_align->item(col, a);
        if (!item) {
            item = new QTableWidgetItem;
            item->setTextAlignment(Qt::AlignCenter);
            m_align->setItem(col, a, item);
        }
        // value() gives false and 0 for an index past the lists, so such a row shows no star.
        item->setText(m_printed.value(col) && m_aligns.value(col) == a ? QStringLiteral("*") : QString());
    }
}

void TFCOM_PRINTSETUP::toggleColumn(int col) {
    // A hidden column's tick cannot be flipped; for the others, changing the check state fires
    // itemChanged, which updates the printed flag and the stars.
    if (m_hidden.value(col))
        return;
    if (QListWidgetItem* item = m_columns->item(col))
        item->setCheckState(item->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
}

void TFCOM_PRINTSETUP::setColumnAlign(int col, int a) {
    // Out-of-range cells and unprinted columns are ignored, so an unticked column's alignment
    // cannot change.
    if (col < 0 || col >= m_aligns.size() || a < 0 || a > 2 || !m_printed.value(col))
        return;
    m_aligns[col] = a;
    refreshStars(col);
}

void TFCOM_PRINTSETUP::pageSetup() {
    QPrinter printer;
    printer.setPageLayout(gridPrinterPage());
    // The stored orientation counts as landscape unless it is exactly "poPortrait".
    printer.setPageOrientation(m_settings.orientation == QLatin1String("poPortrait") ? QPageLayout::Portrait
                                                                                     : QPageLayout::Landscape);
    QPageSetupDialog dialog(&printer, this);
    // A cancelled dialog changes neither the shared page nor the settings.
    if (execModal(dialog) != QDialog::Accepted)
        return;
    // Paper and orientation only: the grid keeps its own margins.
    gridPrinterPage().setPageSize(printer.pageLayout().pageSize());
    gridPrinterPage().setOrientation(printer.pageLayout().orientation());
    // The orientation is also kept as text in the copy, so apply() carries it into the grid.
    m_settings.orientation = printer.pageLayout().orientation() == QPageLayout::Portrait
                                 ? QStringLiteral("poPortrait")
                                 : QStringLiteral("poLandscape");
}

void TFCOM_PRINTSETUP::apply(GridModel& grid) const {
    // Starts from the copy, which already holds the chosen fonts and orientation, then overlays
    // what the controls show.
    GridPrintSettings s = m_settings;
    PrintLine* lines[] = {&s.title, &s.subTitle, &s.head, &s.foot};
    for (int i = 0; i < 5; ++i) {
        const LineControls& c = m_lines[i];
        // Centre is the default if no radio is checked; otherwise the last checked radio wins.
        int radio = 1;
        for (int r = 0; r < 3; ++r)
            if (c.align[r]->isChecked())
                radio = r;
        // Only pages 0 to 3 have a text edit; page 4's text is nullptr, so it contributes just the
        // page-number tick and alignment.
        if (i < 4) {
            lines[i]->print = c.print->isChecked();
            lines[i]->text = c.text->text();
            lines[i]->align = codeOf(radio);
        } else {
            s.pageNo = c.print->isChecked();
            s.pageNoAlign = codeOf(radio);
        }
    }
    s.bodyRow = m_bodyRow->isChecked();
    grid.printSettings = s;
    // Stops at the shorter of the grid's columns and the dialog's lists, so columns added to the
    // grid after construction keep their flags.
    for (int c = 0; c < grid.columnCount() && c < m_printed.size(); ++c) {
        if (m_hidden.value(c))
            continue; // keeps its flag for when the column chooser shows it again
        grid.setPrintFlag(c, m_printed[c]);
        if (m_printed[c])
            grid.setFormatCode(c, 3 * m_numberFormats[c] + m_aligns[c]);
    }
}

} // namespace qxprinter
