// The hand of printtiming_bench: the same slip printed as a PDF with plain Qt, a QPainter on a QPdfWriter, in the
// same print faces (loaded from the folder given), sizes and places as the page canvas prints it: the title centred
// in the printable width, each line from the left margin, one line step of 1.15 line spacings apart, each text cut to
// the printable width when it is longer. The slip holds no character beyond the BMP, so its PDF's text layer names
// every character as drawn and is left as written. Ten prints in a process of its own, so that its first print is the
// process's first, each timed by the processor time of this thread from an application whose font database is read (as
// in every program of the suite before its first print); the slips go to DIR/slip0.pdf … slip9.pdf.
//   printtiming_hand DIR FACE_FOLDER
// Prints: cpu first=<ms> tenth=<ms>
#include "benchutil.h"
#include "printtimingslip.h"

#include <QApplication>
#include <QDir>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTextLayout>

#include <algorithm>
#include <cstdio>
#include <utility>

namespace {

// The slip is laid out on A4 as the canvas knows it, 11.69 by 8.27 inches, with margins of 0.6 inch.
constexpr double kDpi = 1200, kPaperWidth = 11.69, kMargin = 0.6;

// The print faces' families, face 1 first ("Vorda Print", "Vorda Print 2", …), then the CJK family for what they lack.
QStringList loadFaces(const QString& folder) {
    const QDir dir(folder);
    QList<std::pair<int, QString>> numbered;
    for (const QString& file : dir.entryList({QStringLiteral("VordaPrint*.otf")}, QDir::Files)) {
        const int id = QFontDatabase::addApplicationFont(dir.filePath(file));
        for (const QString& family : QFontDatabase::applicationFontFamilies(id)) {
            const QString number = family.mid(qsizetype(sizeof("Vorda Print")) - 1).trimmed();
            numbered << std::pair{number.isEmpty() ? 1 : number.toInt(), family};
        }
    }
    std::sort(numbered.begin(), numbered.end());
    QStringList families;
    for (const auto& [number, family] : std::as_const(numbered))
        if (!families.contains(family))
            families << family;
    families << QStringLiteral("Noto Sans CJK SC");
    return families;
}

// The longest start of the text no wider than `limit` device units, a surrogate pair kept whole: the text shaped
// once, its places read off the one line it makes.
QString cut(const QFontMetricsF& fm, const QFont& font, QPaintDevice* device, const QString& text, double limit) {
    if (fm.horizontalAdvance(text) <= limit)
        return text;
    QTextLayout layout(text, font, device);
    QTextOption noWrap;
    noWrap.setWrapMode(QTextOption::NoWrap);
    layout.setTextOption(noWrap);
    layout.beginLayout();
    const QTextLine line = layout.createLine();
    layout.endLayout();
    int at = line.xToCursor(limit, QTextLine::CursorBetweenCharacters);
    while (at > 0 && line.cursorToX(at) > limit)
        --at;
    while (at < text.size() && line.cursorToX(at + 1) <= limit)
        ++at;
    if (at > 0 && text.at(at - 1).isHighSurrogate())
        --at;
    return text.left(at);
}

// The faces are loaded by the first print, as the canvas loads them.
bool print(const QString& path, const QStringList& texts, const QString& faceFolder, QStringList& families) {
    if (families.isEmpty())
        families = loadFaces(faceFolder);
    QPdfWriter writer(path);
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF()));
    writer.setResolution(int(kDpi));
    QPainter painter;
    if (!painter.begin(&writer))
        return false;
    const double pageWidth = kPaperWidth * kDpi, left = kMargin * kDpi, width = pageWidth - 2 * left;
    double y = kMargin * kDpi;
    for (qsizetype i = 0; i < texts.size(); ++i) {
        QFont font;
        font.setFamilies(families);
        font.setPointSizeF(i == 0 ? 15 : 9);
        font.setBold(i == 0);
        const QFontMetricsF fm(font, &writer);
        const double step = fm.lineSpacing() * 1.15;
        painter.setFont(font);
        painter.drawText(QRectF(left, y, width, step),
                         (i == 0 ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignVCenter | Qt::TextSingleLine,
                         cut(fm, font, &writer, texts.at(i), width));
        y += step;
    }
    return painter.end();
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: printtiming_hand DIR FACE_FOLDER\n");
        return 1;
    }
    QFontDatabase::families();
    const QStringList texts = printtiming::slipTexts();
    QStringList families;
    QList<double> cpu;
    for (int i = 0; i < 10; ++i) {
        const double before = bench::threadCpuMs();
        if (!print(QDir(QString::fromLocal8Bit(argv[1])).filePath(QStringLiteral("slip%1.pdf").arg(i)), texts,
                   QString::fromLocal8Bit(argv[2]), families)) {
            std::fprintf(stderr, "the slip could not be written\n");
            return 1;
        }
        cpu << bench::threadCpuMs() - before;
    }
    std::printf("cpu first=%.3f tenth=%.3f\n", cpu.first(), cpu.last());
    return 0;
}
