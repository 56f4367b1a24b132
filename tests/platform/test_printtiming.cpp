#include "platform/canvas/output.h"
#include "platform/canvas/printcanvas.h"
#include "platform/canvas/printfont.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <ctime>
#include <iostream>

// A program of its own: the first print here is the first of the process, which loads the print faces.
namespace {

using namespace canvas;

// A slip of one page: a title, a header block and thirty lines of goods.
Document slip() {
    PrintCanvas c(true);
    c.setFont({15, true});
    c.printCenter(c.pageWidth() / 2, QStringLiteral("演示公司入库单"));
    c.newLine();
    c.setFont({9});
    c.printLeft(0.5, QStringLiteral("单据编号：RKD-2024-03-05-00001  日期：2024-03-05  供应商：华南文具批发  仓库：总仓"));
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

// The processor time of this thread in milliseconds: what a print costs, whatever else the machine runs.
double threadMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

TEST(PrintTiming, TheFirstPrintCostsAtMostAboutATenthOfASecondMore) {
    QTemporaryDir dir;
    QList<double> cpu, wall;
    for (int i = 0; i < 10; ++i) {
        // A print lays the page out (measuring its texts in the print faces) and writes it.
        QElapsedTimer t;
        t.start();
        const double before = threadMs();
        ASSERT_TRUE(writeFile(slip(), FileType::Pdf, dir.filePath(QStringLiteral("slip%1.pdf").arg(i))));
        cpu << threadMs() - before;
        wall << t.nsecsElapsed() / 1e6;
    }
    ASSERT_GE(printFamilies().size(), 2) << "the print faces were not loaded";
    std::cout << "processor time: first print " << cpu.first() << " ms, tenth " << cpu.last()
              << " ms; elapsed: first " << wall.first() << " ms, tenth " << wall.last() << " ms\n";
    EXPECT_LE(cpu.first() - cpu.last(), 100);
}

} // namespace
