/*
 * Shows a grid's print pages on screen and sends them to output. The dialog prepares one print job
 * from the grid and the current device when it is built. The paper panel asks the dialog for that
 * job, the page and the zoom on every repaint and draws the page through the canvas, while the
 * toolbar changes the page or zoom or prints a page range at that zoom. The width check runs on
 * the first show and again before each print. The grid's preview, print and set-up entry points
 * below open this dialog or the set-up dialog, first reading the grid's settings file when asked.
 */
#include "previewwindow.h"

#include "modal.h"
#include "printablegrid.h"
#include "printsetupdialog.h"

#include "platform/canvas/output.h"
#include "platform/dialogs.h"
#include "widgets/windowplacement.h"

#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QShowEvent>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

namespace qxprinter {
namespace {

// The paper panel: a white page inside a 20-pixel border, drawn from the canvas at the preview's scale.
class PaperPanel : public QWidget {
public:
    explicit PaperPanel(TFCOM_PREVIEW* preview, const GridModel& grid)
        : QWidget(preview), m_preview(preview), m_grid(grid) {
        setObjectName(QStringLiteral("Paper"));
    }

protected:
    // Paints the dark surround, then a white page inset 22 pixels on each side, the 44 pixels
    // paperSize adds. A layout that does not fit leaves the page blank; otherwise the current page
    // is drawn into an off-screen image that is copied in at the page's corner.
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), palette().color(QPalette::Dark));
        const QRect page = rect().adjusted(22, 22, -22, -22);
        p.fillRect(page, Qt::white);
        if (!m_preview->job().layout.fits())
            return;
        QImage image(page.size(), QImage::Format_RGB32);
        image.fill(Qt::white);
        // The image's resolution carries the preview's scale: screen pixels per millimetre at the zoom.
        const double dpmm = m_preview->zoom() / 100.0;
        const GridPrintDevice d = GridPrintDevice::current();
        // Pixels per millimetre times 1000 gives dots per metre: for example 3.78 px/mm at 150% is
        // 5.67 px/mm, or 5670.
        image.setDotsPerMeterX(int(d.screenPixelsPerMmX * dpmm * 1000));
        image.setDotsPerMeterY(int(d.screenPixelsPerMmY * dpmm * 1000));
        {
            QPainter ip(&image);
            ip.setRenderHint(QPainter::Antialiasing);
            const canvas::Page pg = drawGridPage(m_grid, m_preview->job(), m_preview->page(), 100);
            // Converts the layout's paper size from millimetres to inches for rendering: 210 mm
            // gives about 8.27.
            const double mm = 1 / 25.4;
            canvas::renderPage(
                ip, pg, QSizeF(m_preview->job().layout.paperWidth * mm, m_preview->job().layout.paperHeight * mm));
        }
        p.drawImage(page.topLeft(), image);
    }

private:
    TFCOM_PREVIEW* m_preview;
    const GridModel& m_grid;
};

// Builds a text-only tool button; an empty hint leaves it with an empty tooltip.
QToolButton* toolButton(QWidget* parent, const QString& text, const QString& name, const QString& hint = {}) {
    auto* b = new QToolButton(parent);
    b->setText(text);
    b->setObjectName(name);
    b->setToolTip(hint);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    return b;
}

} // namespace

QString printerErrorMessage() {
    return QStringLiteral("打印机没有准备好或者联机错误!,请重试!");
}

TFCOM_PREVIEW::TFCOM_PREVIEW(const GridModel& grid, QWidget* parent)
    : QDialog(parent), m_grid(grid), m_device(GridPrintDevice::current()) {
    setObjectName(QStringLiteral("FCOM_PREVIEW"));
    setWindowTitle(QStringLiteral("打印预览"));
    // Prepared once, here; paging, zoom and printing all read this one layout.
    m_job = GridPrintJob::prepare(grid, m_device);

    m_toolBar = new QWidget(this);
    m_toolBar->setObjectName(QStringLiteral("ToolBar1"));
    m_zoomBox = new QSpinBox(m_toolBar);
    m_zoomBox->setObjectName(QStringLiteral("ComboBox1"));
    m_zoomBox->setToolTip(QStringLiteral("显示百分比"));
    // The range and step match the 10 to 200 bounds setZoom accepts.
    m_zoomBox->setRange(10, 200);
    m_zoomBox->setSingleStep(10);
    m_zoomBox->setValue(100);
    m_zoomBox->setSuffix(QStringLiteral("%"));
    auto* hundred = toolButton(m_toolBar, QStringLiteral("100%"), QStringLiteral("tb100"));
    m_first = toolButton(m_toolBar, QStringLiteral("首页"), QStringLiteral("tbFirst"));
    m_previous = toolButton(m_toolBar, QStringLiteral("上页"), QStringLiteral("tbPrior"));
    m_pageLabel = new QLabel(m_toolBar);
    m_pageLabel->setObjectName(QStringLiteral("PageNo"));
    m_pageLabel->setMinimumWidth(40);
    m_pageLabel->setAlignment(Qt::AlignCenter);
    m_next = toolButton(m_toolBar, QStringLiteral("下页"), QStringLiteral("tbNext"));
    m_last = toolButton(m_toolBar, QStringLiteral("末页"), QStringLiteral("tbLast"));
    auto* all =
        toolButton(m_toolBar, QStringLiteral("全部"), QStringLiteral("tbPrintAll"), QStringLiteral("打印所有页"));
    auto* current =
        toolButton(m_toolBar, QStringLiteral("本页"), QStringLiteral("tbPrintPage"), QStringLiteral("打印当前页"));
    auto* quit = toolButton(m_toolBar, QStringLiteral("退出"), QStringLiteral("tbClose"));
    auto* bar = new QHBoxLayout(m_toolBar);
    bar->setContentsMargins(4, 2, 4, 2);
    for (QWidget* w : std::initializer_list<QWidget*>{m_zoomBox, hundred, m_first, m_previous, m_pageLabel, m_next,
                                                      m_last, all, current, quit})
        bar->addWidget(w);
    bar->addStretch();

    m_paper = new PaperPanel(this, grid);
    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("ScrollBox1"));
    m_scroll->setAlignment(Qt::AlignCenter);
    m_scroll->setWidget(m_paper);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_toolBar);
    layout->addWidget(m_scroll, 1);

    // setZoom writes back to the box only when it differs, so the 100% button's round trip through
    // valueChanged ends after one more call.
    connect(m_zoomBox, &QSpinBox::valueChanged, this, &TFCOM_PREVIEW::setZoom);
    connect(hundred, &QToolButton::clicked, this, [this] { setZoom(100); });
    connect(m_first, &QToolButton::clicked, this, &TFCOM_PREVIEW::firstPage);
    connect(m_previous, &QToolButton::clicked, this, &TFCOM_PREVIEW::previousPage);
    connect(m_next, &QToolButton::clicked, this, &TFCOM_PREVIEW::nextPage);
    connect(m_last, &QToolButton::clicked, this, &TFCOM_PREVIEW::lastPage);
    connect(all, &QToolButton::clicked, this, &TFCOM_PREVIEW::printAll);
    connect(current, &QToolButton::clicked, this, &TFCOM_PREVIEW::printCurrent);
    connect(quit, &QToolButton::clicked, this, &QDialog::reject);
    setWindowState(Qt::WindowMaximized);
    m_paper->resize(paperSize());
}

// Paper millimetres times screen pixels per millimetre at the zoom, rounded up, plus the 44-pixel
// border. A missing paper size falls back to 210 by 297 mm; at 3.78 px/mm and 100% the width is
// ceil(793.8) + 44 = 838.
QSize TFCOM_PREVIEW::paperSize() const {
    const double z = m_zoom / 100.0;
    const double w = m_job.layout.paperWidth > 0 ? m_job.layout.paperWidth : 210;
    const double h = m_job.layout.paperHeight > 0 ? m_job.layout.paperHeight : 297;
    return {int(std::ceil(w * m_device.screenPixelsPerMmX * z)) + 44,
            int(std::ceil(h * m_device.screenPixelsPerMmY * z)) + 44};
}

bool TFCOM_PREVIEW::checkWidth() {
    if (m_job.layout.fits())
        return true;
    dialogs::information(this, widthCheckMessage());
    return false;
}

void TFCOM_PREVIEW::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    activate();
}

// Runs once, on the first show; later shows keep the current page. A failed width check rejects
// the dialog.
void TFCOM_PREVIEW::activate() {
    if (m_activated)
        return;
    m_activated = true;
    m_page = 1;
    if (!checkWidth()) {
        reject();
        return;
    }
    updateButtons();
}

void TFCOM_PREVIEW::setZoom(int zoom) {
    if (zoom < 10 || zoom > 200)
        return;
    m_zoom = zoom;
    if (m_zoomBox->value() != zoom)
        m_zoomBox->setValue(zoom);
    m_paper->resize(paperSize());
    m_paper->update();
}

void TFCOM_PREVIEW::setPage(int page) {
    // Clamped to 1..pageCount, with page 1 kept when there are no pages, so the navigation slots
    // may step past either end.
    m_page = std::clamp(page, 1, std::max(pageCount(), 1));
    updateButtons();
    m_paper->update();
}

void TFCOM_PREVIEW::updateButtons() {
    m_first->setEnabled(m_page > 1);
    m_previous->setEnabled(m_page > 1);
    m_next->setEnabled(m_page < pageCount());
    m_last->setEnabled(m_page < pageCount());
    m_pageLabel->setText(QString::number(m_page));
}

bool TFCOM_PREVIEW::printAll() {
    return printPages(1, pageCount());
}

bool TFCOM_PREVIEW::printCurrent() {
    return printPages(m_page, m_page);
}

// Prints pages from..to inclusive at the preview's zoom. The toolbar stays disabled until output
// returns, so no second print starts from it meanwhile. Returns false when the width check fails
// or output reports no success.
bool TFCOM_PREVIEW::printPages(int from, int to) {
    WaitCursor wait(this);
    m_toolBar->setEnabled(false);
    bool done = false;
    if (checkWidth()) {
        const canvas::Document doc = gridDocument(m_grid, m_job, from, to, m_zoom, windowTitle());
        done = canvas::output(this, doc, widgets::centreOnScreen);
        // In the set-up dialog a false answer may be the user's cancel; elsewhere it is a failure.
        if (!done && canvas::outputMode().mode != canvas::Mode::Ask)
            dialogs::information(this, printerErrorMessage(), QStringLiteral("确定"));
    }
    m_toolBar->setEnabled(true);
    return done;
}

// ---- the grid's entry points ----

namespace {
// Loads the grid's saved settings only when the caller asks for the file.
void readFileIfAsked(PrintableGrid& grid, bool useFile) {
    if (useFile)
        grid.grid().readSettings(grid.settingsPath());
}
} // namespace

void PrintableGrid::preview(bool useFile) {
    readFileIfAsked(*this, useFile);
    TFCOM_PREVIEW dialog(grid(), this);
    execModal(dialog);
}

// Prints every page without showing the dialog; activate never runs here, so the width check in
// printPages is the only gate.
void PrintableGrid::print(bool useFile) {
    readFileIfAsked(*this, useFile);
    TFCOM_PREVIEW dialog(grid(), this);
    dialog.printAll();
}

// The settings file is written back whenever it was read, accepted or not, and the grid is
// refreshed in both cases.
void PrintableGrid::printSetup(bool useFile) {
    readFileIfAsked(*this, useFile);
    TFCOM_PRINTSETUP dialog(grid(), this);
    if (execModal(dialog) == QDialog::Accepted)
        dialog.apply(grid());
    if (useFile)
        grid().writeSettings(settingsPath());
    refresh();
}

} // namespace qxprinter
