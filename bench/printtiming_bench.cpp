#include "benchutil.h"

#include "platform/application.h"
#include "platform/canvas/output.h"
#include "platform/canvas/printcanvas.h"
#include "platform/canvas/printfont.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <ctime>

// What the first print of a process costs against a warm one: the first loads the print faces. A program of its
// own, so that its first print is the process's first. The measure is the processor time of this thread, which the
// machine's other work changes least.
namespace {

using namespace canvas;

// A slip of one page: a title, a header block and thirty lines of goods.
Document slip() {
    PrintCanvas c(true);
    c.setFont({15, true});
    c.printCenter(c.pageWidth() / 2, QStringLiteral("演示公司入库单"));
    c.newLine();
    c.setFont({9});
    c.printLeft(0.5,
                QStringLiteral("单据编号：RKD-2024-03-05-00001  日期：2024-03-05  供应商：华南文具批发  仓库：总仓"));
    c.newLine();
    for (int i = 0; i < 30; ++i) {
        c.printLeft(0.5, QStringLiteral("%1 胶装笔记本 电工胶布 透明胶带 A4复印纸 %2 本 12.50 %3.00")
                             .arg(i + 1, 3, 10, QLatin1Char('0'))
                             .arg(i + 2)
                             .arg((i + 2) * 12.5));
        c.newLine();
    }
    return c.takeDocument();
}

double threadMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    platform::Application app(argc, argv, QStringLiteral("VordaKorvex3000标准版"));
    canvas::setPrintFaceFolder(QStringLiteral(PROGRAM_DIR "/fonts"));
    QTemporaryDir dir;
    const int prints = 10;
    QList<double> cpu;
    QList<QByteArray> files;
    for (int i = 0; i < prints; ++i) {
        const QString path = dir.filePath(QStringLiteral("slip%1.pdf").arg(i));
        const double before = threadMs();
        if (!writeFile(slip(), FileType::Pdf, path)) {
            std::fprintf(stderr, "the slip could not be written\n");
            return 1;
        }
        cpu << threadMs() - before;
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        files << f.readAll();
    }
    if (printFamilies().size() < 2) {
        std::fprintf(stderr, "the print faces were not loaded\n");
        return 1;
    }
    // The first and the tenth print must be the same page (the PDF's creation stamp aside): same size.
    if (files.first().size() != files.last().size()) {
        std::printf("DIFFERENT the first and the tenth print\n");
        return 2;
    }
    std::printf("processor time: first print %.1f ms, tenth %.1f ms\n", cpu.first(), cpu.last());
    std::fputs(qPrintable(bench::ratioLine(QStringLiteral("first_print_against_tenth"), cpu.first(), cpu.last())),
               stdout);
    return 0;
}
