/*
 * Sends a Document to one of several destinations chosen by a process-wide OutputMode: a list of
 * recorded documents, a print preview, a printer, or a file; in Ask mode the user picks one in
 * PrintSetupDialog. output() is the entry point and dispatches to preview(), toPrinter(), saveAs()
 * or writeFile(), while printDirect() goes to the printer without the dialog. The mode, the
 * recorded list and the file chooser live in function-local statics, so tests can set them through
 * setOutputMode and setFileChooser before calling output(). PDF files are painted with QPdfWriter
 * and, when the text holds characters beyond the BMP, rewritten by restoreTextLayer so their text
 * layer names the real characters; the other forms come from toHtml, toRtf and toText.
 */
#include "output.h"

#include "pdftextlayer.h"
#include "writers.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QMenu>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QSaveFile>
#include <QSpinBox>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>
#include <memory>

namespace canvas {

namespace {

// Function-local static, built on first use; setOutputMode and outputMode go through it, and
// output() copies it on entry so one call sees one mode throughout.
OutputMode& mode() {
    static OutputMode m;
    return m;
}

// Documents appended by output() in Recorder mode, in call order; recorded() returns a reference
// to this list, so clearRecorded() also empties what a caller already holds.
QList<Document>& recordedDocs() {
    static QList<Document> docs;
    return docs;
}

// The default FileChooser: the platform save dialog with no start folder; a cancelled dialog
// returns an empty string, which every caller treats as cancel.
QString chooseWithDialog(QWidget* parent, const QString& title, const QString& filter) {
    return QFileDialog::getSaveFileName(parent, title, QString(), filter);
}

// Whether a text of the document holds a character beyond the BMP: only those are drawn from an alias.
bool beyondTheBmp(const Document& doc) {
    // Any surrogate unit, high or low, counts; with no Text ops, or only BMP text, the result is
    // false and writeFile does not read the PDF back.
    for (const Page& page : doc.pages)
        for (const PageOp& op : page.ops)
            if (op.kind == PageOp::Text)
                for (const QChar c : op.text)
                    if (c.isSurrogate())
                        return true;
    return false;
}

// The PDF at `path` with the characters beyond the BMP named in its text layer (pdftextlayer.h).
bool restoreTextLayerOf(const QString& path) {
    // Reads the whole file, rewrites it in memory and writes only when the bytes changed; an
    // unchanged result counts as success.
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    const QByteArray written = in.readAll();
    in.close();
    const QByteArray restored = restoreTextLayer(written);
    if (restored == written)
        return true;
    // QSaveFile writes to a temporary file and replaces path only on commit, so a failed write
    // leaves the PDF as QPdfWriter wrote it; a short write counts as failure.
    QSaveFile out(path);
    return out.open(QIODevice::WriteOnly) && out.write(restored) == restored.size() && out.commit();
}

FileChooser& chooser() {
    // Starts as the file dialog; setFileChooser replaces it, and saveAs and toPrinter read it anew
    // at each call.
    static FileChooser c = chooseWithDialog;
    return c;
}

// Paper sizes closer than this (inches) are the same paper: a named size rounds to whole points.
constexpr double kPaperSlack = 0.02;

// The document's paper, named upright; the orientation turns it.
QPageSize paperSize(const Document& doc) {
    // Short side first: a landscape paper of 11 x 8.5 in becomes 8.5 x 11, and applyPaper or
    // writeFile then turn it with the orientation.
    const QSizeF upright(qMin(doc.paper.width(), doc.paper.height()), qMax(doc.paper.width(), doc.paper.height()));
    // A paper with zero width or height falls back to A4; FuzzyMatch lets a size close to a
    // standard one take that standard size.
    return upright.isEmpty() ? QPageSize(QPageSize::A4)
                             : QPageSize(upright, QPageSize::Inch, QString(), QPageSize::FuzzyMatch);
}

// The resolution a high-resolution printer writes a PDF at.
constexpr int kPdfResolution = 1200;

// One painter for all pages; newPage comes before every page but the first, so N pages give N
// device pages and a document with no pages paints nothing. False when the painter cannot begin on
// the device or end.
bool paintPages(const Document& doc, QPagedPaintDevice& device) {
    QPainter painter;
    if (!painter.begin(&device))
        return false;
    for (qsizetype i = 0; i < doc.pages.size(); ++i) {
        if (i > 0)
            device.newPage();
        renderPage(painter, doc.pages.at(i), doc.paper);
    }
    return painter.end();
}

// Full-page mode puts the painter's origin at the paper's corner rather than the printable area,
// so pages lay out against the whole sheet, as writeFile's zero-margin layout does for PDF.
void applyPaper(QPrinter& printer, const Document& doc) {
    printer.setPageSize(paperSize(doc));
    printer.setPageOrientation(doc.landscape() ? QPageLayout::Landscape : QPageLayout::Portrait);
    printer.setFullPage(true);
    printer.setDocName(doc.title);
}

// A file name for a document title: characters that cannot stand in a file name become "_".
QString fileStem(const QString& title) {
    // Example: " a/b:c " trims to "a/b:c" and becomes "a_b_c"; an empty title, "." or ".." becomes
    // "report", so the joined path never names the folder itself or its parent.
    QString stem = title.trimmed();
    for (QChar& c : stem)
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char(':') || c.unicode() < 0x20)
            c = QLatin1Char('_');
    if (stem.isEmpty() || stem == QLatin1String(".") || stem == QLatin1String(".."))
        stem = QStringLiteral("report");
    return stem;
}

bool saveAs(QWidget* parent, const Document& doc, FileType type) {
    // The filter lists every pattern of the type with spaces between: for Html, "Web Page (HTML)
    // (*.html *.htm)".
    QString path = chooser()(parent, fileTypeName(type),
                             fileTypeName(type) + QStringLiteral(" (") + fileTypeFilter(type).replace(';', ' ') +
                                 QLatin1Char(')'));
    if (path.isEmpty())
        return false;
    // A name without a suffix gets the type's first suffix: "out" saved as Html becomes
    // "out.html"; a name with any suffix, even another type's, is kept as typed.
    if (QFileInfo(path).suffix().isEmpty())
        path += QLatin1Char('.') + fileTypeSuffix(type);
    return writeFile(doc, type, path);
}

bool preview(QWidget* parent, const Document& doc, const DialogPlacer& place) {
    // The dialog is declared after the printer it points at, so the unique_ptr destroys it first.
    // The result is true however the preview is closed.
    QPrinter printer(QPrinter::HighResolution);
    const std::unique_ptr<QPrintPreviewDialog> dialog = createPreview(parent, doc, printer);
    if (place)
        place(dialog.get());
    dialog->exec();
    return true;
}

bool toPrinter(QWidget* parent, const Document& doc, const PrintSetup& s) {
    if (!hasPrinter()) {
        // No printer installed: the pages go to a PDF file the user names.
        QString path =
            chooser()(parent, fileTypeName(FileType::Pdf), fileTypeName(FileType::Pdf) + QStringLiteral(" (*.pdf)"));
        if (path.isEmpty())
            return false;
        if (QFileInfo(path).suffix().isEmpty())
            path += QStringLiteral(".pdf");
        return writeFile(doc, FileType::Pdf, path);
    }
    QPrinter printer(QPrinter::HighResolution);
    // An empty name keeps QPrinter's default printer; copies below 1 become 1.
    if (!s.printer.isEmpty())
        printer.setPrinterName(s.printer);
    printer.setCopyCount(qMax(1, s.copies));
    applyPaper(printer, doc);
    return printDocument(doc, printer);
}

} // namespace

std::unique_ptr<QPrintPreviewDialog> createPreview(QWidget* parent, const Document& doc, QPrinter& printer) {
    // applyPaper comes first so the preview opens on the document's paper and orientation.
    applyPaper(printer, doc);
    auto dialog = std::make_unique<QPrintPreviewDialog>(&printer, parent);
    dialog->setWindowTitle(doc.previewTitle.isEmpty() ? doc.title : doc.previewTitle);
    QPrintPreviewDialog* d = dialog.get();
    // A shared copy held by both the paint handler and the save actions, so a relayout for another
    // paper is also what the save menu writes, and the copy lives as long as those connections.
    const auto kept = std::make_shared<Document>(doc);
    QObject::connect(d, &QPrintPreviewDialog::paintRequested, d, [kept](QPrinter* p) {
        // Another paper chosen in the preview: the pages are laid out on it, and what is saved is what is shown.
        const QSizeF paper = p->pageLayout().fullRect(QPageLayout::Inch).size();
        // Relayout only when the document offers one and either side differs by more than
        // kPaperSlack: a document paper of 8.27 x 11.69 in against an A4 layout of 8.268 x 11.693
        // differs by under 0.02, and the pages are kept.
        if (kept->relayout && !paper.isEmpty() &&
            (std::abs(paper.width() - kept->paper.width()) > kPaperSlack ||
             std::abs(paper.height() - kept->paper.height()) > kPaperSlack)) {
            // relayout is copied out first because assigning the new Document overwrites
            // kept->relayout; it is put back so a later paper change can lay out again.
            const auto relayout = kept->relayout;
            *kept = relayout(paper);
            kept->relayout = relayout;
        }
        printDocument(*kept, *p);
    });
    // Saving from the preview under the four file forms.
    if (auto* bar = d->findChild<QToolBar*>()) {
        auto* save = new QToolButton(bar);
        save->setText(QStringLiteral("保存"));
        save->setObjectName(QStringLiteral("previewSave"));
        save->setPopupMode(QToolButton::InstantPopup);
        auto* menu = new QMenu(save);
        for (FileType type : fileTypes()) {
            QAction* a = menu->addAction(fileTypeName(type));
            // Each action saves the shared copy, so it writes the pages as last laid out in the
            // preview, with the preview as the chooser's parent.
            QObject::connect(a, &QAction::triggered, d, [d, kept, type] { saveAs(d, *kept, type); });
        }
        save->setMenu(menu);
        // First on the bar, so that a narrow preview does not fold it away.
        QAction* first = bar->actions().value(0);
        bar->insertWidget(first, save);
        bar->insertSeparator(first);
    }
    // A zoom of zero or less leaves the dialog's own zoom.
    if (doc.previewZoom > 0) {
        // Through the dialog's own zoom box, so that its fit buttons and its figure agree with the zoom.
        if (auto* zoom = d->findChild<QComboBox*>()) {
            // previewZoom is a factor: 1.5 writes "150%" into the box, and emitting
            // editingFinished has the dialog apply it as if typed.
            zoom->setEditText(QString::number(doc.previewZoom * 100) + QLatin1Char('%'));
            QMetaObject::invokeMethod(zoom->lineEdit(), "editingFinished");
        }
    }
    if (doc.previewMaximised)
        d->setWindowState(Qt::WindowMaximized);
    return dialog;
}

QString fileTypeName(FileType type) {
    switch (type) {
    case FileType::Pdf:
        return QStringLiteral("Adobe Acrobat (PDF)");
    case FileType::Html:
        return QStringLiteral("Web Page (HTML)");
    case FileType::Rtf:
        return QStringLiteral("Rich Text Format (RTF)");
    case FileType::Text:
        return QStringLiteral("Plain Text (TXT)");
    }
    return {};
}

QString fileTypeFilter(FileType type) {
    switch (type) {
    case FileType::Pdf:
        return QStringLiteral("*.pdf");
    case FileType::Html:
        return QStringLiteral("*.html;*.htm");
    case FileType::Rtf:
        return QStringLiteral("*.rtf");
    case FileType::Text:
        return QStringLiteral("*.txt");
    }
    return {};
}

QString fileTypeSuffix(FileType type) {
    // Example: "*.html;*.htm" keeps "*.html", then mid(2) drops "*." to give "html".
    return fileTypeFilter(type).section(QLatin1Char(';'), 0, 0).mid(2);
}

QList<FileType> fileTypes() {
    // This order is the order of the preview's save menu and of the set-up dialog's file-type box.
    return {FileType::Pdf, FileType::Html, FileType::Rtf, FileType::Text};
}

bool printDocument(const Document& doc, QPrinter& printer) {
    return paintPages(doc, printer);
}

bool writeFile(const Document& doc, FileType type, const QString& path) {
    if (type == FileType::Pdf) {
        // Straight to the PDF writer: a printer object would ask the print system for its printers first.
        QPdfWriter writer(path);
        writer.setPageLayout(
            QPageLayout(paperSize(doc), doc.landscape() ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF()));
        writer.setResolution(kPdfResolution);
        writer.setTitle(doc.title);
        // A file that does not exist after painting counts as failure.
        if (!paintPages(doc, writer) || !QFileInfo::exists(path))
            return false;
        // A failed text-layer restore makes the result false even though the painted PDF is on
        // disk.
        return !beyondTheBmp(doc) || restoreTextLayerOf(path);
    }
    QByteArray bytes;
    if (type == FileType::Html)
        bytes = toHtml(doc);
    else if (type == FileType::Rtf)
        bytes = toRtf(doc);
    else
        bytes = toText(doc);
    // The bytes are built in memory first; QSaveFile replaces the file at path only when commit
    // succeeds, and commit's result is the result.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(bytes);
    return file.commit();
}

void setOutputMode(const OutputMode& m) {
    mode() = m;
}

OutputMode outputMode() {
    return mode();
}

void setFileChooser(FileChooser c) {
    // Calling an empty std::function throws, so an empty chooser is replaced by the file dialog.
    chooser() = c ? std::move(c) : FileChooser(chooseWithDialog);
}

const QList<Document>& recorded() {
    return recordedDocs();
}

void clearRecorded() {
    recordedDocs().clear();
}

bool hasPrinter() {
    return !QPrinterInfo::availablePrinterNames().isEmpty();
}

bool printDirect(QWidget* parent, const Document& doc) {
    // Recorder and File modes go through output(); Preview, Printer and Ask all print to the
    // default printer with one copy.
    const OutputMode m = mode();
    if (m.mode == Mode::Recorder || m.mode == Mode::File)
        return output(parent, doc);
    PrintSetup s;
    s.destination = Destination::Printer;
    return toPrinter(parent, doc, s);
}

bool output(QWidget* parent, const Document& doc, const DialogPlacer& place) {
    // Copied once, then dispatched; only Ask reaches the set-up dialog after the switch.
    const OutputMode m = mode();
    switch (m.mode) {
    case Mode::Recorder:
        recordedDocs().append(doc);
        return true;
    case Mode::Preview:
        return preview(parent, doc, place);
    case Mode::Printer: {
        PrintSetup s;
        s.destination = Destination::Printer;
        return toPrinter(parent, doc, s);
    }
    case Mode::File:
        // Example: folder "/out", title "Sales Q1", Html gives "/out/Sales Q1.html", written
        // without asking even when a file of that name exists.
        return writeFile(doc, m.fileType,
                         QDir(m.folder).filePath(fileStem(doc.title) + QLatin1Char('.') + fileTypeSuffix(m.fileType)));
    case Mode::Ask:
        break;
    }
    PrintSetupDialog dialog(parent);
    dialog.setWindowTitle(doc.setupTitle.isEmpty() ? doc.title : doc.setupTitle);
    if (place)
        place(&dialog);
    // Cancel returns false before anything is output.
    if (dialog.exec() != QDialog::Accepted)
        return false;
    const PrintSetup s = dialog.setup();
    switch (s.destination) {
    case Destination::Preview:
        return preview(parent, doc, place);
    case Destination::Printer:
        return toPrinter(parent, doc, s);
    case Destination::File:
        return saveAs(parent, doc, s.fileType);
    }
    return false;
}

// m_printer items carry the printer name as data, with an empty string for the no-printer entry,
// so setup() then gives an empty name and toPrinter writes a PDF; m_fileType items carry the
// FileType as int.
PrintSetupDialog::PrintSetupDialog(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("PrintSetupDialog"));
    setWindowTitle(QStringLiteral("打印设置"));
    auto* layout = new QVBoxLayout(this);

    auto* where = new QGroupBox(QStringLiteral("输出到"), this);
    auto* whereLayout = new QVBoxLayout(where);
    m_preview = new QRadioButton(QStringLiteral("预览"), where);
    m_preview->setObjectName(QStringLiteral("destinationPreview"));
    m_printerChoice = new QRadioButton(QStringLiteral("打印机"), where);
    m_printerChoice->setObjectName(QStringLiteral("destinationPrinter"));
    m_file = new QRadioButton(QStringLiteral("文件"), where);
    m_file->setObjectName(QStringLiteral("destinationFile"));
    whereLayout->addWidget(m_preview);
    whereLayout->addWidget(m_printerChoice);
    whereLayout->addWidget(m_file);
    layout->addWidget(where);

    auto* form = new QFormLayout;
    m_printer = new QComboBox(this);
    m_printer->setObjectName(QStringLiteral("printer"));
    const QStringList printers = QPrinterInfo::availablePrinterNames();
    if (printers.isEmpty())
        m_printer->addItem(QStringLiteral("（未安装打印机，输出为PDF文件）"), QString());
    for (const QString& p : printers)
        m_printer->addItem(p, p);
    const QString preferred = QPrinterInfo::defaultPrinterName();
    if (!preferred.isEmpty())
        m_printer->setCurrentIndex(qMax(0, m_printer->findData(preferred)));
    form->addRow(QStringLiteral("打印机："), m_printer);
    m_copies = new QSpinBox(this);
    m_copies->setObjectName(QStringLiteral("copies"));
    m_copies->setRange(1, 999);
    form->addRow(QStringLiteral("份数："), m_copies);
    m_fileType = new QComboBox(this);
    m_fileType->setObjectName(QStringLiteral("fileType"));
    for (FileType t : fileTypes())
        m_fileType->addItem(fileTypeName(t), int(t));
    form->addRow(QStringLiteral("文件类型："), m_fileType);
    layout->addLayout(form);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("确定"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("取消"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);

    for (QRadioButton* r : {m_preview, m_printerChoice, m_file})
        connect(r, &QRadioButton::toggled, this, &PrintSetupDialog::updateEnabled);
    // Preview is the starting destination, so printer, copies and file type start disabled.
    m_preview->setChecked(true);
    updateEnabled();
}

void PrintSetupDialog::updateEnabled() {
    // Printer and copies can be edited only for the printer destination, the file type only for
    // the file destination; all values stay in the widgets and setup() returns them all.
    m_printer->setEnabled(m_printerChoice->isChecked());
    m_copies->setEnabled(m_printerChoice->isChecked());
    m_fileType->setEnabled(m_file->isChecked());
}

PrintSetup PrintSetupDialog::setup() const {
    PrintSetup s;
    // Preview when neither the printer nor the file button is checked.
    s.destination = m_printerChoice->isChecked() ? Destination::Printer
                    : m_file->isChecked()        ? Destination::File
                                                 : Destination::Preview;
    s.printer = m_printer->currentData().toString();
    s.copies = m_copies->value();
    s.fileType = FileType(m_fileType->currentData().toInt());
    return s;
}

void PrintSetupDialog::setSetup(const PrintSetup& s) {
    (s.destination == Destination::Printer ? m_printerChoice
     : s.destination == Destination::File  ? m_file
                                           : m_preview)
        ->setChecked(true);
    // An unknown printer name keeps the current choice; copies below 1 become 1 and the spin box
    // caps them at 999; a file type not in the box gives index -1, which clears the selection.
    const int printer = m_printer->findData(s.printer);
    if (printer >= 0)
        m_printer->setCurrentIndex(printer);
    m_copies->setValue(qMax(1, s.copies));
    m_fileType->setCurrentIndex(m_fileType->findData(int(s.fileType)));
}

} // namespace canvas
