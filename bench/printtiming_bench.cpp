// What the first print of a process costs against a warm one: the first loads the print faces. A program of its
// own, so that its first print is the process's first. The measure is the processor time of this thread, which the
// machine's other work changes least. The first and the tenth print must be the same page: an independent reader
// (pdftotext, poppler-utils) reads each back word by word with its box, and both must print every word the slip
// asks for, in order, where the bench works out it belongs (the title centred, each line from the left margin, the
// lines one step apart, the words of a line on one baseline and as many space widths apart as the slip has spaces),
// with every word at the same place in both; a difference ends the run with DIFFERENT and exit code 2.
//   printtiming_bench
// The run ends with: RATIO first_print_against_tenth project=<first ms> baseline=<tenth ms> ratio=<first/tenth>.
#include "benchutil.h"

#include "platform/application.h"
#include "platform/canvas/output.h"
#include "platform/canvas/printcanvas.h"
#include "platform/canvas/printfont.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <cmath>
#include <cstdio>
#include <tuple>

namespace {

using namespace canvas;

// The texts of the slip, line by line.
QStringList slipTexts() {
    QStringList out{
        QStringLiteral("演示公司入库单"),
        QStringLiteral("单据编号：RKD-2024-03-05-00001  日期：2024-03-05  供应商：华南文具批发  仓库：总仓")};
    for (int i = 0; i < 30; ++i)
        out << QStringLiteral("%1 胶装笔记本 电工胶布 透明胶带 A4复印纸 %2 本 12.50 %3")
                   .arg(i + 1, 3, 10, QLatin1Char('0'))
                   .arg(i + 2)
                   .arg(QString::number((i + 2) * 12.5, 'f', 2));
    return out;
}

// A slip of one page: a title, a header block and thirty lines of goods.
Document slip(const QStringList& texts) {
    PrintCanvas c(true);
    FontSpec title;
    title.pointSize = 15;
    title.bold = true;
    c.setFont(title);
    c.printCenter(c.pageWidth() / 2, texts.at(0));
    c.newLine();
    FontSpec body;
    body.pointSize = 9;
    c.setFont(body);
    for (qsizetype i = 1; i < texts.size(); ++i) {
        c.printLeft(0.5, texts.at(i));
        c.newLine();
    }
    return c.takeDocument();
}

// One word as the reader finds it: its text and its box in points, to a hundredth.
struct Word {
    QString text;
    double xMin = 0, yMin = 0, xMax = 0, yMax = 0;
    QString box() const {
        return QStringLiteral("%1 %2 %3 %4")
            .arg(xMin, 0, 'f', 2)
            .arg(yMin, 0, 'f', 2)
            .arg(xMax, 0, 'f', 2)
            .arg(yMax, 0, 'f', 2);
    }
    bool operator==(const Word& o) const { return text == o.text && box() == o.box(); }
};

// The words of a PDF's page in reading order, each with its box, and the page's width; empty with `error` set when
// it cannot be read.
QList<Word> wordsOf(const QString& path, double* pageWidth, QString* error) {
    QProcess p;
    p.start(QStringLiteral("pdftotext"),
            {QStringLiteral("-bbox"), QStringLiteral("-enc"), QStringLiteral("UTF-8"), path, QStringLiteral("-")});
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        *error = QStringLiteral("pdftotext could not read %1 (poppler-utils comes with scripts/install-deps.sh): %2")
                     .arg(path, QString::fromUtf8(p.readAllStandardError()) + p.errorString());
        return {};
    }
    static const QRegularExpression pageTag(QStringLiteral(R"re(<page width="([\d.]+)")re"));
    static const QRegularExpression word(QStringLiteral(
        R"re(<word xMin="([-\d.]+)" yMin="([-\d.]+)" xMax="([-\d.]+)" yMax="([-\d.]+)">([^<]*)</word>)re"));
    QList<Word> out;
    const QString page = QString::fromUtf8(p.readAllStandardOutput());
    *pageWidth = pageTag.match(page).captured(1).toDouble();
    for (auto it = word.globalMatch(page); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        out << Word{m.captured(5), m.captured(1).toDouble(), m.captured(2).toDouble(), m.captured(3).toDouble(),
                    m.captured(4).toDouble()};
    }
    return out;
}

// A word the slip asks for: its line (0 the title) and the spaces before it in that line.
struct Asked {
    QString text;
    int line = 0;
    int spaces = 0;
};

QList<Asked> askedWords(const QStringList& texts) {
    QList<Asked> out;
    static const QRegularExpression run(QStringLiteral("( *)([^ ]+)"));
    for (int line = 0; line < texts.size(); ++line)
        for (auto it = run.globalMatch(texts.at(line)); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            out << Asked{m.captured(2), line, int(m.capturedLength(1))};
        }
    return out;
}

// Where a print's words stray from where the slip puts them, worked out here: the title centred on the page, every
// other line starting at the left margin (0.6 inch), the lines one step apart, the words of a line on one baseline
// and apart by as many space widths as the slip has spaces. Empty when nothing strays.
QString layoutDifference(const QList<Word>& print, const QList<Asked>& asked, double pageWidth) {
    constexpr double kPoint = 72, kLeftMargin = 0.6 * kPoint, kNear = 0.02;
    const auto off = [](double a, double b, double by) { return std::abs(a - b) > by; };
    double space = 0, step = 0, lineTop = 0;
    for (qsizetype i = 0; i < print.size(); ++i) {
        const Word& w = print.at(i);
        const Asked& a = asked.at(i);
        const QString where = QStringLiteral("word %1 \"%2\" at %3: ").arg(i + 1).arg(w.text, w.box());
        const bool first = i == 0 || asked.at(i - 1).line != a.line;
        if (a.line == 0 && off((w.xMin + w.xMax) / 2, pageWidth / 2, 0.5))
            return where + QStringLiteral("the title is not centred on the page's %1").arg(pageWidth / 2, 0, 'f', 2);
        if (first && a.line > 0) {
            if (off(w.xMin, kLeftMargin, kNear))
                return where + QStringLiteral("the line does not start at the margin, %1").arg(kLeftMargin, 0, 'f', 2);
            if (a.line > 1) {
                const double thisStep = w.yMin - lineTop;
                if (a.line == 2)
                    step = thisStep;
                else if (off(thisStep, step, kNear))
                    return where + QStringLiteral("the line is %1 below the last, the lines before %2")
                                       .arg(thisStep, 0, 'f', 2)
                                       .arg(step, 0, 'f', 2);
            }
        }
        if (first) {
            if (i > 0 && w.yMin <= lineTop)
                return where + QStringLiteral("the line is not below the last");
            lineTop = w.yMin;
            continue;
        }
        if (off(w.yMin, lineTop, kNear))
            return where + QStringLiteral("not on its line's %1").arg(lineTop, 0, 'f', 2);
        // The lines after the title share one face, so one space is one width throughout.
        const double gap = w.xMin - print.at(i - 1).xMax;
        if (space == 0 && a.spaces == 1)
            space = gap;
        if (gap <= 0 || (space > 0 && off(gap, a.spaces * space, kNear)))
            return where + QStringLiteral("%1 after the word before, where %2 spaces of %3 are asked")
                               .arg(gap, 0, 'f', 2)
                               .arg(a.spaces)
                               .arg(space, 0, 'f', 2);
    }
    return {};
}

// Where a print differs from the slip's texts and layout or from the tenth print's words; empty when it does not.
QString difference(const QList<Word>& print, double pageWidth, const QList<Word>& tenth, const QStringList& texts) {
    const QList<Asked> asked = askedWords(texts);
    for (qsizetype i = 0; i < std::max(print.size(), asked.size()); ++i) {
        const QString printed = i < print.size() ? print.at(i).text : QStringLiteral("(nothing)");
        const QString wanted = i < asked.size() ? asked.at(i).text : QStringLiteral("(nothing)");
        if (printed != wanted)
            return QStringLiteral("word %1 is \"%2\" where the slip asks \"%3\"").arg(i + 1).arg(printed, wanted);
    }
    if (const QString d = layoutDifference(print, asked, pageWidth); !d.isEmpty())
        return d;
    if (print.size() != tenth.size())
        return QStringLiteral("%1 words against %2 in the tenth print").arg(print.size()).arg(tenth.size());
    for (qsizetype i = 0; i < print.size(); ++i)
        if (print.at(i) != tenth.at(i))
            return QStringLiteral("word %1 \"%2\" at %3, in the tenth print \"%4\" at %5")
                .arg(i + 1)
                .arg(print.at(i).text, print.at(i).box(), tenth.at(i).text, tenth.at(i).box());
    return {};
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    platform::Application app(argc, argv, QStringLiteral("VordaKorvex3000标准版"));
    canvas::setPrintFaceFolder(QStringLiteral(PROGRAM_DIR "/fonts"));
    QTemporaryDir dir;
    const QStringList texts = slipTexts();
    const int prints = 10;
    QList<double> cpu;
    QStringList paths;
    for (int i = 0; i < prints; ++i) {
        paths << dir.filePath(QStringLiteral("slip%1.pdf").arg(i));
        const double before = bench::threadCpuMs();
        if (!writeFile(slip(texts), FileType::Pdf, paths.last())) {
            std::fprintf(stderr, "the slip could not be written\n");
            return 1;
        }
        cpu << bench::threadCpuMs() - before;
    }
    if (printFamilies().size() < 2) {
        std::fprintf(stderr, "the print faces were not loaded\n");
        return 1;
    }
    QString error;
    double firstWidth = 0, tenthWidth = 0;
    const QList<Word> first = wordsOf(paths.first(), &firstWidth, &error);
    const QList<Word> tenth = wordsOf(paths.last(), &tenthWidth, &error);
    if (!error.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    for (const auto& [name, words, width] :
         {std::tuple{"first", &first, firstWidth}, std::tuple{"tenth", &tenth, tenthWidth}})
        if (const QString d = difference(*words, width, tenth, texts); !d.isEmpty()) {
            std::printf("DIFFERENT the %s print: %s\n", name, qPrintable(d));
            return 2;
        }
    std::printf("processor time: first print %.1f ms, tenth %.1f ms; both print the slip's %d words at the same "
                "places\n",
                cpu.first(), cpu.last(), int(first.size()));
    std::fputs(qPrintable(bench::ratioLine(QStringLiteral("first_print_against_tenth"), cpu.first(), cpu.last())),
               stdout);
    return 0;
}
