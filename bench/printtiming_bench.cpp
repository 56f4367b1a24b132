// What the first print of a process costs, against the fastest hand-written print of the same slip: a QPainter on
// a QPdfWriter in the same print faces, sizes and places (printtiming_hand, beside this program). The first print
// loads the print faces, so each side prints in a process of its own (this program with --print for the project),
// ten slips each, the two taking turns at starting first; the measure is the processor time of the printing thread,
// which the machine's other work changes least, from an application whose font database is read. Every page must
// be the same page: an independent reader (pdftotext, poppler-utils) reads each side's first and tenth print back
// word by word with its box, and each must print every word the slip asks for, in order, where the bench works out
// it belongs (the title centred, each line from the left margin, the lines one step apart, the words of a line on
// one baseline and as many space widths apart as the slip has spaces), with every word at the same place as in the
// project's tenth print of that turn; a difference ends the run with DIFFERENT and exit code 2.
//   printtiming_bench [--quick] [--runs N]
// The run ends with a plain line of each side's first print against its own tenth (medians), then
// RATIO first_print project=<first ms> baseline=<hand's first ms> ratio=<project/baseline> (medians).
#include "benchutil.h"
#include "printtimingslip.h"

#include "platform/application.h"
#include "platform/canvas/output.h"
#include "platform/canvas/printcanvas.h"
#include "platform/canvas/printfont.h"

#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

using namespace canvas;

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

// Where a print differs from the slip's texts and layout or from the project's tenth print's words; empty when it
// does not.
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
        return QStringLiteral("%1 words against %2 in the project's tenth print").arg(print.size()).arg(tenth.size());
    for (qsizetype i = 0; i < print.size(); ++i)
        if (print.at(i) != tenth.at(i))
            return QStringLiteral("word %1 \"%2\" at %3, in the project's tenth print \"%4\" at %5")
                .arg(i + 1)
                .arg(print.at(i).text, print.at(i).box(), tenth.at(i).text, tenth.at(i).box());
    return {};
}

} // namespace

namespace {

// The project's side: ten prints of the slip into `folder`, each timed; prints "cpu first=<ms> tenth=<ms>".
int printTen(const QString& folder) {
    canvas::setPrintFaceFolder(QStringLiteral(PROGRAM_DIR "/fonts"));
    const QStringList texts = printtiming::slipTexts();
    QList<double> cpu;
    for (int i = 0; i < 10; ++i) {
        const double before = bench::threadCpuMs();
        if (!writeFile(slip(texts), FileType::Pdf, QDir(folder).filePath(QStringLiteral("slip%1.pdf").arg(i)))) {
            std::fprintf(stderr, "the slip could not be written\n");
            return 1;
        }
        cpu << bench::threadCpuMs() - before;
    }
    if (printFamilies().size() < 2) {
        std::fprintf(stderr, "the print faces were not loaded\n");
        return 1;
    }
    std::printf("cpu first=%.3f tenth=%.3f\n", cpu.first(), cpu.last());
    return 0;
}

struct Turn {
    double first = -1, tenth = -1; // ms of processor time; negative when the side did not say
    QString failure;
};

// One side's ten prints in a fresh process.
Turn runSide(const QString& program, const QStringList& args) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    p.setProcessEnvironment(env);
    p.start(program, args);
    Turn t;
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        t.failure = QStringLiteral("%1 failed: %2%3")
                        .arg(program, QString::fromUtf8(p.readAllStandardError()), p.errorString());
        return t;
    }
    static const QRegularExpression line(QStringLiteral(R"(cpu first=([\d.]+) tenth=([\d.]+))"));
    const QRegularExpressionMatch m = line.match(QString::fromUtf8(p.readAllStandardOutput()));
    if (!m.hasMatch()) {
        t.failure = program + QStringLiteral(" did not report its times");
        return t;
    }
    t.first = m.captured(1).toDouble();
    t.tenth = m.captured(2).toDouble();
    return t;
}

double median(QList<double> ms) {
    std::sort(ms.begin(), ms.end());
    const qsizetype mid = ms.size() / 2;
    return ms.size() % 2 ? ms.at(mid) : (ms.at(mid - 1) + ms.at(mid)) / 2;
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (argc == 3 && qstrcmp(argv[1], "--print") == 0) {
        platform::Application app(argc, argv, QStringLiteral("VordaKorvex3000标准版"));
        return printTen(QString::fromLocal8Bit(argv[2]));
    }
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    int runs = bench::quick(args) ? 3 : 15;
    if (const qsizetype at = args.indexOf(QStringLiteral("--runs")); at > 0 && at + 1 < args.size())
        runs = std::max(1, args.at(at + 1).toInt());
    const QString self = QCoreApplication::applicationFilePath();
    const QString hand = QCoreApplication::applicationDirPath() + QStringLiteral("/printtiming_hand");
    const QString faces = QStringLiteral(PROGRAM_DIR "/fonts");
    const QStringList texts = printtiming::slipTexts();
    QTemporaryDir dir;
    QList<double> first[2], tenth[2]; // [0] the project, [1] the hand
    int words = 0;
    for (int i = 0; i < runs; ++i) {
        const QString folder[2] = {dir.filePath(QStringLiteral("project%1").arg(i)),
                                   dir.filePath(QStringLiteral("hand%1").arg(i))};
        Turn turn[2];
        // Taking turns at starting first, so that neither always meets a warm or a cold cache.
        for (int k = 0; k < 2; ++k) {
            const int side = (i + k) % 2;
            QDir().mkpath(folder[side]);
            turn[side] =
                side == 0 ? runSide(self, {QStringLiteral("--print"), folder[0]}) : runSide(hand, {folder[1], faces});
            if (!turn[side].failure.isEmpty()) {
                std::fprintf(stderr, "%s\n", qPrintable(turn[side].failure));
                return 1;
            }
            first[side] << turn[side].first;
            tenth[side] << turn[side].tenth;
        }
        // Every print read back: the project's tenth is the page all four must be.
        QString error;
        QList<Word> read[2][2];
        double width[2][2] = {};
        for (int side = 0; side < 2; ++side)
            for (int n = 0; n < 2; ++n)
                read[side][n] = wordsOf(QDir(folder[side]).filePath(QStringLiteral("slip%1.pdf").arg(n ? 9 : 0)),
                                        &width[side][n], &error);
        if (!error.isEmpty()) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            return 1;
        }
        const char* const names[2][2] = {{"the project's first", "the project's tenth"},
                                         {"the hand's first", "the hand's tenth"}};
        for (int side = 0; side < 2; ++side)
            for (int n = 0; n < 2; ++n)
                if (const QString d = difference(read[side][n], width[side][n], read[0][1], texts); !d.isEmpty()) {
                    std::printf("DIFFERENT turn %d, %s print: %s\n", i + 1, names[side][n], qPrintable(d));
                    return 2;
                }
        words = int(read[0][1].size());
        std::printf("turn %d: processor time of the first print %.1f ms, tenth %.1f ms; the hand's %.1f ms, %.1f ms\n",
                    i + 1, turn[0].first, turn[0].tenth, turn[1].first, turn[1].tenth);
        std::fflush(stdout);
    }
    std::printf("both print the slip's %d words at the same places in every print\n", words);
    // Each side's first against its own tenth has no hand of its own: it shows what the first print loads.
    std::printf("first_against_tenth project=%.2f (first %.1f ms, tenth %.1f ms) hand=%.2f (first %.1f ms, tenth "
                "%.1f ms)\n",
                median(first[0]) / median(tenth[0]), median(first[0]), median(tenth[0]),
                median(first[1]) / median(tenth[1]), median(first[1]), median(tenth[1]));
    std::fputs(qPrintable(bench::ratioLine(QStringLiteral("first_print"), median(first[0]), median(first[1]))), stdout);
    return 0;
}
