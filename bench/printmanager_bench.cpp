// The print manager on a large staged list: 10,000 rows of 20 columns in a file set (--quick: 2,000). Each measure
// is timed in turn with the fastest hand-written version of the same work on copies of its own of the system
// database, report.mdb and the set: the sqlite3 library (same journal and durability) reads the staged rows and
// writes report1 in one transaction, a plain QTableView over the rows shows them, std::stable_sort sorts them, and
// a QPainter on a QPdfWriter draws the pages (each grid line of a page once). Every cell of the grid, every text
// on every page, report1 and the staged rows left after the close-time delete must agree; a difference ends the
// run with exit code 2. The .xlsx export is timed for the project alone.
//   printmanager_bench [--quick] [--rows N]
// The run ends with one line per measure: RATIO <measure> project=<ms> baseline=<ms> ratio=<project/baseline>.
#include "benchutil.h"
#include "handsqlite.h"

#include "printmanager/pagedraw.h"
#include "printmanager/printablegrid.h"
#include "printmanager/printsource.h"
#include "printmanager/xlsxexport.h"

#include "common/paths.h"
#include "common/sql.h"
#include "common/sqlitefile.h"
#include "platform/canvas/output.h"
#include "scripts/datagen/datagen.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QHeaderView>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QTableView>
#include <QTemporaryDir>
#include <QTextStream>
#include <algorithm>
#include <cmath>
#include <memory>
#include <numeric>

using namespace qxprinter;

namespace {

QTextStream out(stdout);

// Number of staged columns, "1" to "20". The hand side's read and insert statements name the same
// twenty columns literally, so changing this count means changing those statements too.
constexpr int kFields = 20;

// Thrown by check when the two sides disagree. main turns it into exit code 2, apart from
// sql::Error and hand::Failure, which end the run with 1.
struct Different : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// 8 characters mixing Chinese and ASCII.
QString mixedText(QRandomGenerator& rng) {
    static const QString chinese = QStringLiteral("仓库货品单据编号金额数量名称规格备注供应商客户");
    QString s;
    // Each of the 8 characters is, with even odds, either one of the string's characters picked
    // uniformly or an uppercase ASCII letter from A to Z.
    for (int i = 0; i < 8; ++i)
        s += rng.bounded(2) ? chinese.at(rng.bounded(int(chinese.size()))) : QChar('A' + rng.bounded(26));
    return s;
}

// Writes rows + 1 rows in one transaction. Row 0 holds the captions 列1…列20. Each body row has a
// number with up to two decimals in column 1 (e.g. a draw of 123456 gives "1234.56") and mixed
// text in the other columns.
void stage(const QSqlDatabase& db, int rows, QRandomGenerator& rng) {
    sql::Transaction tx(db);
    QSqlQuery q(db);
    QStringList cols, marks;
    for (int c = 1; c <= kFields; ++c) {
        // The column names are bare digits, so they are double-quoted to be read as identifiers.
        cols << QStringLiteral("\"%1\"").arg(c);
        marks << "?";
    }
    q.prepare(QStringLiteral("INSERT INTO 打印内容表 (%1) VALUES (%2)").arg(cols.join(','), marks.join(',')));
    // `<=` is deliberate: row 0 is the caption row, so `rows` counts only body rows.
    for (int r = 0; r <= rows; ++r) {
        for (int c = 0; c < kFields; ++c) {
            QString v;
            if (r == 0)
                v = QStringLiteral("列%1").arg(c + 1);
            else if (c == 0)
                v = QString::number(rng.bounded(1000000) / 100.0);
            else
                v = mixedText(rng);
            q.bindValue(c, v);
        }
        if (!q.exec())
            throw sql::Error("staging failed");
    }
    tx.commit();
}

// ---- the project's side ----

struct ProjectSide {
    // Replaced on each fill. release drops it so that the next fill starts with no earlier source
    // alive.
    std::unique_ptr<PrintSource> source;
    QList<QStringList> report1;
    PrintableGrid grid;

    // Start of the print manager: the staged rows copied to report1 and read back into the grid.
    void fill() {
        source = std::make_unique<PrintSource>();
        source->open();
        report1 = source->takeCopied();
        // The column count comes from PrintSource::printedColumns. The hand side works out its own
        // count (up to the first empty caption), and the grid check compares the two.
        grid.grid().setCells(report1, PrintSource::printedColumns(report1));
        grid.refresh();
    }

    // Lets go of an earlier start's rows, as a program starting afresh holds none.
    void release() {
        source.reset();
        report1.clear();
        // Empties the grid to 0 columns so that no cells of the earlier start stay held.
        grid.grid().setCells({}, 0);
        grid.refresh();
    }
};

// ---- the hand-written side ----

// The rows as a plain table model: a QTableView over it shows them.
class RowsModel : public QAbstractTableModel {
public:
    // Row 0 is the caption row. `columns` may be narrower than each row, and only that many
    // columns are shown.
    QList<QStringList> rows;
    int columns = 0;
    // A flat table: only the invisible root has children.
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(rows.size()); }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : columns; }
    QVariant data(const QModelIndex& index, int role) const override {
        if (role != Qt::DisplayRole || !index.isValid())
            return {};
        return rows.at(index.row()).at(index.column());
    }
    // Rows are changed directly through `rows`, so this tells the view to read everything again.
    void reset() {
        beginResetModel();
        endResetModel();
    }
};

struct HandSide {
    // Set by main before the first fill. report.mdb is looked for in the same folder.
    QString systemPath;
    // Both stay open after fill: deleteLoaded uses `set`, and release closes both.
    std::unique_ptr<hand::Connection> set, report;
    // The keys of the rows fill read, in staged order. deleteLoaded turns them into key ranges.
    std::vector<long long> seqs;
    RowsModel model;
    // A widget, so a HandSide can only be built once the QApplication exists.
    QTableView view;

    HandSide() {
        view.setModel(&model);
        view.verticalHeader()->setDefaultSectionSize(18);
        view.horizontalHeader()->setDefaultSectionSize(64);
    }

    // The current set named by the system database, its staged rows read once in the order staged and written to
    // report1 in one transaction, the columns up to the first empty caption shown.
    void fill() {
        std::string setPath;
        {
            // The system connection is scoped to this block and closes once the set path is read.
            hand::Connection system(QFile::encodeName(systemPath).toStdString());
            hand::Statement st(system.get(), "SELECT sjlj FROM 系统信息表 ORDER BY seq LIMIT 1");
            // An empty 系统信息表 has no current set, and fill fails with hand::Failure.
            if (!st.step())
                throw hand::Failure("no current set");
            setPath = std::string(st.text(0));
        }
        set = std::make_unique<hand::Connection>(setPath);
        report = std::make_unique<hand::Connection>(
            QFile::encodeName(QFileInfo(systemPath).dir().filePath("report.mdb")).toStdString());
        // Ordered by seq, so both the rows and `seqs` follow the staging order.
        hand::Statement read(set->get(), "SELECT seq,\"1\",\"2\",\"3\",\"4\",\"5\",\"6\",\"7\",\"8\",\"9\",\"10\","
                                         "\"11\",\"12\",\"13\",\"14\",\"15\",\"16\",\"17\",\"18\",\"19\",\"20\" "
                                         "FROM 打印内容表 ORDER BY seq");
        // The insert binds each text where the read holds it (valid until the read steps on), without a copy.
        sqlite3_stmt* write = nullptr;
        if (sqlite3_prepare_v2(report->get(),
                               "INSERT INTO report1(\"1\",\"2\",\"3\",\"4\",\"5\",\"6\",\"7\",\"8\",\"9\",\"10\","
                               "\"11\",\"12\",\"13\",\"14\",\"15\",\"16\",\"17\",\"18\",\"19\",\"20\") "
                               "VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)",
                               -1, &write, nullptr) != SQLITE_OK)
            throw hand::Failure(sqlite3_errmsg(report->get()));
        // Finalizes the insert on every exit, including the throws below.
        const std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> writing(write, sqlite3_finalize);
        QList<QStringList> rows;
        seqs.clear();
        // IMMEDIATE takes the write lock up front. The clearing of report1 and every insert then
        // commit together, or all roll back if anything throws.
        report->exec("BEGIN IMMEDIATE");
        try {
            report->exec("DELETE FROM report1");
            while (read.step()) {
                seqs.push_back(read.integer(0));
                QStringList row;
                row.reserve(kFields);
                for (int c = 1; c <= kFields; ++c) {
                    // The view points into the read's buffer. It stays valid because the insert
                    // steps before read.step() moves on.
                    const std::string_view t = read.text(c);
                    row << QString::fromUtf8(t.data(), qsizetype(t.size()));
                    // A NULL cell stays NULL in report1. Every other cell is bound with
                    // SQLITE_STATIC, so SQLite uses the read's bytes without copying them.
                    if (read.isNull(c))
                        sqlite3_bind_null(write, c);
                    else
                        sqlite3_bind_text(write, c, t.data(), int(t.size()), SQLITE_STATIC);
                }
                if (sqlite3_step(write) != SQLITE_DONE)
                    throw hand::Failure(sqlite3_errmsg(report->get()));
                // Makes the same prepared insert reusable for the next row. The next row's binds
                // replace these.
                sqlite3_reset(write);
                rows << std::move(row);
            }
            report->exec("COMMIT");
        } catch (...) {
            report->exec("ROLLBACK");
            throw;
        }
        // Counts the leading non-empty captions of row 0, capped at kFields. All twenty captions
        // filled gives 20; an empty third caption gives 2; no rows gives 0.
        int shown = 0;
        while (!rows.isEmpty() && shown < kFields && !rows.first().at(shown).isEmpty())
            ++shown;
        model.rows = std::move(rows);
        model.columns = shown;
        model.reset();
    }

    // Lets go of an earlier start's rows, as a program starting afresh holds none.
    void release() {
        // Closing the connections lets a later fill reopen both files afresh.
        set.reset();
        report.reset();
        seqs.clear();
        model.rows.clear();
        model.columns = 0;
        model.reset();
    }

    // The body rows in order of the first column's numbers, stable; the caption row stays on top.
    void sortByNumber() {
        QList<QStringList>& rows = model.rows;
        // Indexed by row number. key[0] belongs to the caption row and is never set or read.
        std::vector<double> key(size_t(rows.size()));
        for (qsizetype r = 1; r < rows.size(); ++r) {
            bool ok = false;
            // Surrounding spaces are ignored. A cell that is not a number stops the sort with
            // hand::Failure.
            key[size_t(r)] = rows.at(r).at(0).trimmed().toDouble(&ok);
            if (!ok)
                throw hand::Failure("a cell of the sorted column is not a number");
        }
        // Holds the body row indices 1…size-1. The caption row at index 0 is left out and put back
        // on top below.
        std::vector<int> order(size_t(rows.size()) - 1);
        std::iota(order.begin(), order.end(), 1);
        // A stable sort keeps equal numbers in their staged order. The sorted-grid check compares
        // that order with the project's.
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return key[size_t(a)] < key[size_t(b)]; });
        QList<QStringList> sorted;
        sorted.reserve(rows.size());
        sorted << rows.first();
        for (int r : order)
            sorted << rows.at(r);
        rows.swap(sorted);
        model.reset();
    }

    // Every page to a PDF: the footer, the column titles and the page's rows, each in its cell, the table's lines
    // drawn once each (outer ones thick). Returns the texts of each page in the order drawn.
    QList<QStringList> pages(const PageSettings& s, double columnInches, const QString& path) {
        const QList<QStringList>& rows = model.rows;
        const int columns = model.columns;
        // Title, body and footer row heights, in the inch units all positions here use.
        const double titleH = s.colTitleSize / 51.282, bodyH = s.bodySize / 51.282, footH = s.footSize / 51.282;
        const double tableTop = s.tableTop + s.headerArea / 150.0;
        // Keeps the footer at least 0.4 inch above the paper's bottom edge. `limit` is the lowest
        // point a table row may reach, above the footer's text.
        const double footLine = std::min(s.footLine, s.paper.height() - 0.4);
        const double limit = std::min(footLine - footH, s.paper.height() - 0.4);
        // The body rows that fit between the title row and `limit`. The 1e-9 keeps an exact fit
        // from flooring one row short, and the result is clamped to [1, rowsPerPage]. For example,
        // 5.0 inches of room at 0.25 per row gives 20, or 15 if rowsPerPage is 15.
        const int perPage =
            std::clamp(int(std::floor((limit - tableTop - titleH) / bodyH + 1e-9)), 1, std::max(s.rowsPerPage, 1));
        const int body = int(rows.size()) - 1;

        QPdfWriter pdf(path);
        // The margins are zero, so painter coordinates start at the paper's edge. Inches are
        // turned into device units with `dpi` below.
        pdf.setResolution(1200);
        pdf.setPageSize(QPageSize(s.paper, QPageSize::Inch));
        pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
        QPainter p(&pdf);
        const double dpi = pdf.logicalDpiX();
        const QPen thick(Qt::black, 0.02 * dpi), thin(s.tableColour, 0.01 * dpi);
        const QFont font = canvas::FontSpec().font();
        p.setFont(font);
        // A rectangle that ends at `baseline` and rises `height`. Texts are centred inside it.
        const auto box = [&](double x, double baseline, double width, double height) {
            return QRectF(x * dpi, (baseline - height) * dpi, width * dpi, height * dpi);
        };
        const int flags = Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextSingleLine;
        const double right = s.tableLeft + columns * columnInches;
        QList<QStringList> texts;
        // Pages start at body rows 1, 1+perPage, and so on. `pageNo == 1` gives one page even with
        // no body rows. For example, 45 rows at 20 per page gives pages starting at 1, 21 and 41,
        // with the last page holding 41–45.
        for (int first = 1, pageNo = 1; first <= body || pageNo == 1; first += perPage, ++pageNo) {
            if (pageNo > 1)
                pdf.newPage();
            QStringList drawn;
            // The page number and operator share one box, one centred and one left-aligned. They
            // are recorded in the order drawn, as the comparison needs.
            const QString number = QStringLiteral("第  %1  页").arg(pageNo);
            const QString operatorText = QStringLiteral("[制表]操作员:") + s.operatorName;
            p.setPen(Qt::black);
            p.drawText(box(s.left, footLine, s.right - s.left, footH), flags, number);
            p.drawText(box(s.left, footLine, s.right - s.left, footH), Qt::AlignLeft | Qt::AlignVCenter, operatorText);
            drawn << number << operatorText;
            const int last = std::min(body, first + perPage - 1);
            // The table's bottom follows this page's row count, so a short last page gets a short
            // table.
            const double bottom = tableTop + titleH + (last - first + 1) * bodyH;
            // The lines: the outer frame thick, the rest thin.
            for (int c = 0; c <= columns; ++c) {
                const double x = s.tableLeft + c * columnInches;
                p.setPen(c == 0 || c == columns ? thick : thin);
                p.drawLine(QPointF(x * dpi, tableTop * dpi), QPointF(x * dpi, bottom * dpi));
            }
            p.setPen(thick);
            p.drawLine(QPointF(s.tableLeft * dpi, tableTop * dpi), QPointF(right * dpi, tableTop * dpi));
            p.drawLine(QPointF(s.tableLeft * dpi, bottom * dpi), QPointF(right * dpi, bottom * dpi));
            p.setPen(thin);
            // Inner lines start under the title row and stop half a row short of `bottom`, so the
            // thick bottom line is never drawn again thin. With 3 rows of 0.25, lines fall at
            // offsets 0, 0.25 and 0.5; 0.75 fails the test.
            for (double y = tableTop + titleH; y < bottom - bodyH / 2; y += bodyH)
                p.drawLine(QPointF(s.tableLeft * dpi, y * dpi), QPointF(right * dpi, y * dpi));
            // The texts, 0.02 inches inside their cells.
            p.setPen(Qt::black);
            // Starts at the bottom of the title row, and each body row moves it down by bodyH
            // before drawing.
            double baseline = tableTop + titleH;
            const auto rowTexts = [&](const QStringList& row, double height) {
                for (int c = 0; c < columns; ++c) {
                    const QString& t = row.at(c);
                    // Empty cells are neither drawn nor recorded, so `drawn` holds only the texts
                    // that were painted.
                    if (t.isEmpty())
                        continue;
                    p.drawText(box(s.tableLeft + c * columnInches + 0.02, baseline, columnInches - 0.04, height), flags,
                               t);
                    drawn << t;
                }
            };
            // The caption row is repeated at the top of every page.
            rowTexts(rows.first(), titleH);
            for (int r = first; r <= last; ++r) {
                baseline += bodyH;
                rowTexts(rows.at(r), bodyH);
            }
            texts << drawn;
        }
        // end() finishes the PDF file. A failure stops the hand side with hand::Failure.
        if (!p.end())
            throw hand::Failure("cannot write the PDF");
        return texts;
    }

    // The staged rows this start copied, deleted in one transaction by runs of consecutive keys.
    void deleteLoaded() {
        hand::Statement remove(set->get(), "DELETE FROM 打印内容表 WHERE seq BETWEEN ?1 AND ?2");
        set->exec("BEGIN IMMEDIATE");
        try {
            // Each run of consecutive keys becomes one range delete. For example, seqs 1,2,3,7,8
            // give two deletes: 1–3 and 7–8.
            for (size_t i = 0; i < seqs.size();) {
                size_t j = i;
                while (j + 1 < seqs.size() && seqs[j + 1] == seqs[j] + 1)
                    ++j;
                remove.bind(1, double(seqs[i])).bind(2, double(seqs[j])).run();
                i = j + 1;
            }
            set->exec("COMMIT");
        } catch (...) {
            set->exec("ROLLBACK");
            throw;
        }
        // Cleared so that a second call without a new fill deletes nothing.
        seqs.clear();
    }
};

// ---- comparing ----

void check(const QString& what, const QString& difference) {
    if (!difference.isEmpty())
        throw Different((what + QStringLiteral(": ") + difference).toStdString());
}

QString compareRows(const QList<QStringList>& p, const QList<QStringList>& h) {
    // Sizes are checked first. Otherwise the first differing row is reported, with row 0 being the
    // caption row.
    if (p.size() != h.size())
        return QStringLiteral("%1 rows against %2").arg(p.size()).arg(h.size());
    for (qsizetype r = 0; r < p.size(); ++r)
        if (p.at(r) != h.at(r))
            return QStringLiteral("row %1: project [%2], hand [%3]").arg(r).arg(p.at(r).join('|'), h.at(r).join('|'));
    return {};
}

QList<QStringList> gridRows(const GridModel& g) {
    QList<QStringList> rows;
    for (int r = 0; r < g.rowCount(); ++r) {
        QStringList cells;
        // GridModel::cell takes the column first, then the row.
        for (int c = 0; c < g.columnCount(); ++c)
            cells << g.cell(c, r);
        rows << cells;
    }
    return rows;
}

QList<QStringList> viewRows(const QAbstractItemModel& m) {
    QList<QStringList> rows;
    for (int r = 0; r < m.rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < m.columnCount(); ++c)
            cells << m.index(r, c).data().toString();
        rows << cells;
    }
    return rows;
}

QList<QStringList> pageTexts(const canvas::Document& doc) {
    QList<QStringList> out;
    for (const canvas::Page& page : doc.pages) {
        QStringList texts;
        for (const canvas::PageOp& op : page.ops)
            if (op.kind == canvas::PageOp::Text)
                texts << op.text;
        out << texts;
    }
    return out;
}

QList<QStringList> tableRows(const QString& path, const QString& statement) {
    SqliteFile f = SqliteFile::open(path);
    QList<QStringList> rows;
    QSqlQuery q = sql::exec(f.db(), statement);
    while (q.next()) {
        QStringList cells;
        for (int c = 0; c < q.record().count(); ++c)
            cells << (q.value(c).isNull() ? QStringLiteral("∅") : q.value(c).toString());
        rows << cells;
    }
    return rows;
}

double ms(const QElapsedTimer& t) {
    return t.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char** argv) {
    // Set before the QApplication is built, so widgets and the PDF painter work without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    const bool quick = bench::quick(args);
    int rows = quick ? 2000 : 10000;
    for (int i = 1; i + 1 < args.size(); ++i)
        if (args.at(i) == "--rows")
            rows = args.at(i + 1).toInt();
    const int runs = quick ? 5 : 9;
    QTemporaryDir folder;
    QDir(folder.path()).mkpath("data");
    QDir(folder.path()).mkpath("hand");
    // paths::systemDatabase and paths::reportDatabase are called only after this, so the project
    // side uses the files created under the temporary folder.
    paths::setProgramFolder(folder.path());
    QStringList ratios;
    try {
        const QString setPath = folder.filePath("set.mdb");
        const QString handSet = folder.filePath("hand/set.mdb");
        // A copy of the set as staged, kept for restage to bring deleted rows back.
        const QString untouched = folder.filePath("untouched.mdb");
        HandSide hand;
        hand.systemPath = folder.filePath("hand/system.mdb");
        {
            SqliteFile system = SqliteFile::create(paths::systemDatabase());
            datagen::createSchema(system.db(), schema::Database::System);
            sql::insertRow(system.db(), "系统信息表", {{"sjlj", setPath}});
            SqliteFile report = SqliteFile::create(paths::reportDatabase());
            datagen::createSchema(report.db(), schema::Database::Report);
            SqliteFile set = SqliteFile::create(setPath);
            datagen::createSchema(set.db(), schema::Database::AccountSet);
            QRandomGenerator rng(20261213);
            // A fixed seed, so the staged content is the same on every run.
            stage(set.db(), rows, rng);
        }
        // The hand side has its own system database naming its own copy of the set, and its own report.mdb.
        if (!QFile::copy(paths::systemDatabase(), hand.systemPath) ||
            !QFile::copy(paths::reportDatabase(), folder.filePath("hand/report.mdb")) ||
            !QFile::copy(setPath, handSet) || !QFile::copy(setPath, untouched))
            throw sql::Error("cannot copy the files");
        {
            SqliteFile system = SqliteFile::open(hand.systemPath);
            // The hand's system copy was made from the project's, so its set path is rewritten to
            // the hand's own copy. The table has only the one inserted row.
            sql::run(system.db(), "UPDATE 系统信息表 SET sjlj=?", {handSet});
        }

        ProjectSide project;
        // Both fills run on fresh copies of the same staged rows. Each fill rewrites its own
        // report1.
        const bench::PairMs fill = bench::pairedMedianMs(
            runs, [&] { project.fill(); }, [&] { hand.fill(); });
        check("grid", compareRows(gridRows(project.grid.grid()), viewRows(hand.model)));
        check("report1",
              compareRows(tableRows(paths::reportDatabase(), "SELECT * FROM report1 ORDER BY seq"),
                          tableRows(folder.filePath("hand/report.mdb"), "SELECT * FROM report1 ORDER BY seq")));
        const int n = project.grid.grid().columnCount();
        out << QStringLiteral("%1 staged rows × %2 columns to a filled grid: %3 ms; hand %4 ms\n")
                   .arg(rows)
                   .arg(n)
                   .arg(fill.project, 0, 'f', 1)
                   .arg(fill.baseline, 0, 'f', 1);
        out.flush();
        ratios << bench::ratioLine("fill_grid", fill.project, fill.baseline);

        // Each sort starts from the rows as staged.
        const QList<QStringList> staged = hand.model.rows;
        const bench::PairMs sort = bench::pairedMedianMs(
            runs,
            [&] {
                project.grid.sortColumn(0, {SortOptions::Number, false, 1});
            },
            [&] { hand.sortByNumber(); },
            [&](bool forProject) {
                // Puts the named side's rows back to `staged`: the hand side by assignment, the
                // project's grid cell by cell over its n shown columns.
                if (!forProject) {
                    hand.model.rows = staged;
                    return;
                }
                GridModel& g = project.grid.grid();
                for (int r = 0; r < staged.size(); ++r)
                    for (int c = 0; c < n; ++c)
                        g.setCell(c, r, staged[r][c]);
                project.grid.refresh();
            });
        check("sorted grid", compareRows(gridRows(project.grid.grid()), viewRows(hand.model)));
        out << QStringLiteral("numeric sort of column 1: %1 ms; hand %2 ms\n")
                   .arg(sort.project, 0, 'f', 1)
                   .arg(sort.baseline, 0, 'f', 1);
        out.flush();
        ratios << bench::ratioLine("numeric_sort", sort.project, sort.baseline);

        GridModel& g = project.grid.grid();
        for (int c = 0; c < g.columnCount(); ++c)
            g.setColumnWidth(c, 20); // the print grid's default width: 2 inches printed
        const QString pdf = folder.filePath("pages.pdf"), handPdf = folder.filePath("hand/pages.pdf");
        DrawnPages drawn;
        QList<QStringList> handTexts;
        double drawing = 0;
        const bench::PairMs pages = bench::pairedMedianMs(
            runs,
            [&] {
                QElapsedTimer t;
                t.start();
                // `drawing` keeps only the last run's page drawing. The timed figure also includes
                // writing the PDF file.
                drawn = drawPages(PageSettings(), g, GridModel(7, 4, 1, 1));
                drawing = ms(t);
                if (!canvas::writeFile(drawn.document, canvas::FileType::Pdf, pdf))
                    throw sql::Error("cannot write the PDF");
            },
            [&] { handTexts = hand.pages(PageSettings(), 2.0, handPdf); });
        check("pages", compareRows(pageTexts(drawn.document), handTexts));
        out << QStringLiteral("printing %1 body rows to PDF (%2 pages; the last drawing %3 ms): %4 ms (%5 KB); "
                              "hand %6 ms (%7 KB)\n")
                   .arg(g.rowCount() - 1)
                   .arg(drawn.document.pages.size())
                   .arg(drawing, 0, 'f', 1)
                   .arg(pages.project, 0, 'f', 1)
                   .arg(QFileInfo(pdf).size() / 1024)
                   .arg(pages.baseline, 0, 'f', 1)
                   .arg(QFileInfo(handPdf).size() / 1024);
        out.flush();
        ratios << bench::ratioLine("pages_to_pdf", pages.project, pages.baseline);

        QElapsedTimer t;
        t.start();
        // A single untimed-against-hand run on the report1 rows taken at the project's last fill.
        XlsxExport::write(project.report1, QStringLiteral("基准"), folder.path());
        out << QStringLiteral("exporting report1 to .xlsx (project alone): %1 ms\n").arg(ms(t), 0, 'f', 1);
        out.flush();

        // Each delete finds the staged rows back as they were, and a start that loaded them into a window holding no
        // earlier start's rows, as the program's one start does: no delete pays for merging their freed blocks.
        const auto restage = [&](const QSqlDatabase& db) {
            // Puts back every row of the untouched copy. INSERT OR IGNORE skips rows whose key is
            // still present.
            sql::run(db, "ATTACH DATABASE ? AS o", {untouched});
            sql::run(db, "INSERT OR IGNORE INTO 打印内容表 SELECT * FROM o.打印内容表");
            sql::run(db, "DETACH DATABASE o");
        };
        const bench::PairMs remove = bench::pairedMedianMs(
            runs, [&] { project.source->deleteLoaded(); }, [&] { hand.deleteLoaded(); },
            [&](bool forProject) {
                // The project side restages through its own set connection, then drops its earlier
                // start and loads again, so the delete acts on a fresh load.
                if (forProject) {
                    restage(project.source->setDb());
                    project.release();
                    project.fill();
                } else {
                    {
                        // The hand side restages through its own connection, closed at the end of
                        // the block, before release and fill reopen the set.
                        SqliteFile set = SqliteFile::open(handSet);
                        restage(set.db());
                    }
                    hand.release();
                    hand.fill();
                }
            });
        const QString left = "SELECT * FROM 打印内容表 ORDER BY seq";
        // What the last delete of each side left behind must match row for row.
        const QList<QStringList> projectLeft = tableRows(setPath, left), handLeft = tableRows(handSet, left);
        check("staged rows left", compareRows(projectLeft, handLeft));
        out << QStringLiteral("close-time delete of the loaded rows (%1 left): %2 ms; hand %3 ms\n")
                   .arg(projectLeft.size())
                   .arg(remove.project, 0, 'f', 1)
                   .arg(remove.baseline, 0, 'f', 1);
        ratios << bench::ratioLine("delete_loaded", remove.project, remove.baseline);
    } catch (const Different& e) {
        out << "DIFFERENT " << e.what() << "\n";
        return 2;
    } catch (const sql::Error& e) {
        out << "failed: " << e.text() << "\n";
        return 1;
    } catch (const hand::Failure& e) {
        out << "hand version failed: " << e.what() << "\n";
        return 1;
    }
    for (const QString& line : ratios)
        out << line;
    return 0;
}
