// What the first print of a process costs against a warm one: the first loads the print faces. A program of its
// own, so that its first print is the process's first. The measure is the processor time of this thread, which the
// machine's other work changes least. The first and the tenth print must be the same page: an independent reader
// (pdftotext, poppler-utils) reads each back word by word with its box, and both must print every text the slip
// asks for, in order, with every word at the same place; a difference ends the run with DIFFERENT and exit code 2.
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

#include <cstdio>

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
    QString box;
    bool operator==(const Word&) const = default;
};

// The words of a PDF in reading order, each with its box; empty with `error` set when it cannot be read.
QList<Word> wordsOf(const QString& path, QString* error) {
    QProcess p;
    p.start(QStringLiteral("pdftotext"),
            {QStringLiteral("-bbox"), QStringLiteral("-enc"), QStringLiteral("UTF-8"), path, QStringLiteral("-")});
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        *error = QStringLiteral("pdftotext could not read %1 (poppler-utils comes with scripts/install-deps.sh): %2")
                     .arg(path, QString::fromUtf8(p.readAllStandardError()) + p.errorString());
        return {};
    }
    static const QRegularExpression word(QStringLiteral(
        R"re(<word xMin="([-\d.]+)" yMin="([-\d.]+)" xMax="([-\d.]+)" yMax="([-\d.]+)">([^<]*)</word>)re"));
    QList<Word> out;
    const QString page = QString::fromUtf8(p.readAllStandardOutput());
    for (auto it = word.globalMatch(page); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        QStringList box;
        for (int i = 1; i <= 4; ++i)
            box << QString::number(m.captured(i).toDouble(), 'f', 2);
        out << Word{m.captured(5), box.join(QLatin1Char(' '))};
    }
    return out;
}

// Where a print differs from the slip's texts or from the tenth print's words; empty when it does not.
QString difference(const QList<Word>& print, const QList<Word>& tenth, const QStringList& texts) {
    QString printed, asked = texts.join(QString());
    for (const Word& w : print)
        printed += w.text;
    asked.remove(QLatin1Char(' '));
    if (printed != asked)
        return QStringLiteral("it printed \"%1\" where the slip asks \"%2\"").arg(printed, asked);
    if (print.size() != tenth.size())
        return QStringLiteral("%1 words against %2 in the tenth print").arg(print.size()).arg(tenth.size());
    for (qsizetype i = 0; i < print.size(); ++i)
        if (print.at(i) != tenth.at(i))
            return QStringLiteral("word %1 \"%2\" at %3, in the tenth print \"%4\" at %5")
                .arg(i + 1)
                .arg(print.at(i).text, print.at(i).box, tenth.at(i).text, tenth.at(i).box);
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
    const QList<Word> first = wordsOf(paths.first(), &error);
    const QList<Word> tenth = wordsOf(paths.last(), &error);
    if (!error.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    for (const auto& [name, words] : {std::pair{"first", &first}, std::pair{"tenth", &tenth}})
        if (const QString d = difference(*words, tenth, texts); !d.isEmpty()) {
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
