#pragma once
#include "printcanvas.h"

#include <QDialog>
#include <QList>
#include <QString>
#include <functional>
#include <memory>

class QComboBox;
class QPrinter;
class QPrintPreviewDialog;
class QRadioButton;
class QSpinBox;

// Where a recorded document goes: the set-up dialog (preview, printer or file; printer; copies; file type), then
// the destination. Tests fix the destination by API so that nothing is shown or printed.
namespace canvas {

// The file forms, under the names the preview's save offers.
enum class FileType { Pdf, Html, Rtf, Text };
QString fileTypeName(FileType type);   // "Adobe Acrobat (PDF)", "Web Page (HTML)", ...
QString fileTypeFilter(FileType type); // "*.pdf", "*.html;*.htm", ...
QString fileTypeSuffix(FileType type); // "pdf", "html", ...
QList<FileType> fileTypes();

// Writes the document as a file of the type; false when the file cannot be written.
bool writeFile(const Document& doc, FileType type, const QString& path);
// Draws every page on a printer (or PDF printer); false when the painter cannot start.
bool printDocument(const Document& doc, QPrinter& printer);

enum class Destination { Preview, Printer, File };

struct PrintSetup {
    Destination destination = Destination::Preview;
    QString printer; // empty: the system's default printer
    int copies = 1;
    FileType fileType = FileType::Pdf;
};

// The output mode: Ask shows the set-up dialog; the others go straight to their destination (tests, batch runs).
enum class Mode { Ask, Preview, Printer, File, Recorder };
struct OutputMode {
    Mode mode = Mode::Ask;
    QString folder;                    // File: the folder the file goes to, named after the document's title
    FileType fileType = FileType::Pdf; // File
};
void setOutputMode(const OutputMode& mode);
OutputMode outputMode();

// Chooses a file name to save as (the printer destination without a printer, the preview's save); empty: cancel.
using FileChooser = std::function<QString(QWidget* parent, const QString& title, const QString& filter)>;
void setFileChooser(FileChooser chooser); // an empty function restores the file dialog

// Documents that went through output() while the mode is Recorder (the last one at the end).
const QList<Document>& recorded();
void clearRecorded();

// Places a dialog of the output (the set-up dialog, the preview) before it is shown, as the program places its own.
using DialogPlacer = std::function<void(QDialog*)>;

// Sends a document to its destination; false when the user cancelled or nothing could be written.
bool output(QWidget* parent, const Document& doc, const DialogPlacer& place = {});

// Straight to the default printer without the set-up dialog (a PDF file the user names when there is no
// printer); the Recorder and File modes still apply.
bool printDirect(QWidget* parent, const Document& doc);

// The preview of a document on a printer, with a 保存 button offering the four file forms, opening maximised and at
// the zoom the document asks for.
std::unique_ptr<QPrintPreviewDialog> createPreview(QWidget* parent, const Document& doc, QPrinter& printer);

// True when the system has a printer to print on.
bool hasPrinter();

// The set-up dialog: destination, printer, copies, file type.
class PrintSetupDialog : public QDialog {
    Q_OBJECT
public:
    explicit PrintSetupDialog(QWidget* parent = nullptr);
    PrintSetup setup() const;
    void setSetup(const PrintSetup& s);

private:
    void updateEnabled();
    QRadioButton* m_preview;
    QRadioButton* m_printerChoice;
    QRadioButton* m_file;
    QComboBox* m_printer;
    QSpinBox* m_copies;
    QComboBox* m_fileType;
};

} // namespace canvas
