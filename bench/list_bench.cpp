// A list of a million goods-in lines (`--quick` 100,000) on a generated account set, listed as the line query lists
// every line: its keys, count and sums (je, sl) in one read, then its first rows. Times the first screen (count,
// sums and first rows), the list read to its end as the grid scrolls, 刷新 of a list read to its end, and the first
// screen of a sort by 金额 descending, each through sql::ListModel as the data module's datasets run it; and the heap
// the list holds once read to its end as the grid scrolls, against a hand holding the same cells as leanly as it can
// (a byte a cell for its type, 8 for its number or its text's place, the texts after their lengths in one buffer):
// glibc's bytes in use (mallinfo2) before and after each side's read from nothing held, and the most each held while
// reading, counted by this program's own malloc, free and realloc over glibc's. Then, on a
// set of its own of 102,400 lines (`--quick` 20,480), the list read to its end as a clerk scrolls the grid (a batch
// every 10 ms, the pauses not timed) while another program (this one started as a writer) commits every 100 ms: to
// another table, to a line of the listed table outside the list, and to the first line shown (then both sides must
// find the list changed). On a private PostgreSQL server, a list of 10,000 lines (`--quick` 6,000) read to its end
// with a commit in another database of the server before each batch.
// The hand, the sqlite3 C API on a connection of its own with the project's durability: in one read transaction
// one pass over the list's keys and summed columns in its order (the count, the sums, and each batch's sums to
// check it by), then each batch of 256 rows read under the list's condition in a read of its own (keys in table
// order by their range, or by the keys where they are sparse, others each looked up in the list's order), every
// column of each row kept as SQLite gives it; a batch that finds a row gone or its sums changed is marked. Rows shown
// that changed or went are found once the list is read to its end: where the file's data version moved since the
// keys were read, the listed table's count of commits is read as the project reads it (its row of 改动计数表, where the
// file counts its commits, with the count of commits found uncounted, and, where the last commit was not counted, the
// file's change counter from its header), and where that moved too (or the file counts none), every row held is read
// again in one read and compared cell by cell. The writer is another clerk's program: it commits through the
// program's own write path, as a clerk's save does. The sorted first screen is one
// pass in table order for the count and sums with the first page's keys kept by a bounded heap, then the page's rows
// by key. On the server the hand is libpq: the same keys, batches by a key array, and at the end, where the
// cluster's snapshot moved, every held row's version (xmin) read in one statement, a row of another version compared
// cell by cell. The sums are added exactly (the amounts have two decimals: in cents). Both must give the same count,
// sums, rows and "changed".
//   list_bench [--quick] [--folder DIR]
//   list_bench [--quick] --server (the server line alone)
//   list_bench [--quick] --writers (the lines under a writer alone)
//   list_bench --writer SET other|listed|shown (the writer: commits every 100 ms until its input closes)
#include "benchutil.h"
#include "handqueries.h"
#include "handsave.h"
#include "pgserver.h"

#include "common/listmodel.h"
#include "common/number.h"
#include "common/setupgrade.h"
#include "common/sql.h"
#include "common/sqlitefile.h"
#include "scripts/datagen/datagen.h"

#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTextStream>
#include <QThread>
#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <libpq-fe.h>
#include <malloc.h>
#include <memory>
#include <optional>
#include <poll.h>
#include <queue>
#include <unistd.h>

// The heap's peak while a list is read: every allocation of this program goes through glibc's allocator by these, and,
// while a measure asks, the bytes they hand out less those given back are counted (a sanitizer's build has its own
// allocator: no peak there).
namespace heap {
std::atomic<bool> counting{false};
std::atomic<long long> live{0}, peak{0};
inline void added(void* p) {
    if (p && counting.load(std::memory_order_relaxed)) {
        const long long now = live.fetch_add((long long)malloc_usable_size(p)) + (long long)malloc_usable_size(p);
        long long was = peak.load();
        while (now > was && !peak.compare_exchange_weak(was, now)) {
        }
    }
}
inline void removed(void* p) {
    if (p && counting.load(std::memory_order_relaxed))
        live.fetch_sub((long long)malloc_usable_size(p));
}
} // namespace heap

#if !defined(__SANITIZE_ADDRESS__)
extern "C" {
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void* __libc_memalign(size_t, size_t);
void __libc_free(void*);

void* malloc(size_t n) {
    void* p = __libc_malloc(n);
    heap::added(p);
    return p;
}
void* calloc(size_t n, size_t size) {
    void* p = __libc_calloc(n, size);
    heap::added(p);
    return p;
}
void* realloc(void* old, size_t n) {
    const long long was = old ? (long long)malloc_usable_size(old) : 0;
    void* p = __libc_realloc(old, n);
    if (p || n == 0) { // a failed realloc keeps the old block
        if (heap::counting.load(std::memory_order_relaxed))
            heap::live.fetch_sub(was);
        heap::added(p);
    }
    return p;
}
void free(void* p) {
    heap::removed(p);
    __libc_free(p);
}
void* memalign(size_t alignment, size_t n) {
    void* p = __libc_memalign(alignment, n);
    heap::added(p);
    return p;
}
void* aligned_alloc(size_t alignment, size_t n) {
    return memalign(alignment, n);
}
int posix_memalign(void** to, size_t alignment, size_t n) {
    void* p = memalign(alignment, n);
    if (!p)
        return ENOMEM;
    *to = p;
    return 0;
}
void* valloc(size_t n) {
    return memalign(size_t(sysconf(_SC_PAGESIZE)), n);
}
void* pvalloc(size_t n) {
    const size_t page = size_t(sysconf(_SC_PAGESIZE));
    return memalign(page, (n + page - 1) / page * page);
}
}
constexpr bool kPeakCounted = true;
#else
constexpr bool kPeakCounted = false;
#endif

namespace {

QTextStream out(stdout);

constexpr int kLines = 1000000, kGoods = 5000, kWriterLines = 102400, kServerLines = 10000;
const char* const kGuard = "000000000";
const char* const kListed = "入库信息详表";

// One generated goods-in line.
struct Line {
    char number[32], code[16], name[32], store[16], partner[32], day[16];
    const char* audited;
    double sl, price, je;
};

// The lines of a set, the same for every engine.
void eachLine(int lines, const std::function<void(const Line&)>& take) {
    unsigned seed = 20261231;
    const auto next = [&seed](unsigned n) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) % n;
    };
    Line l;
    for (int i = 0; i < lines; ++i) {
        const int g = i % kGoods + 1;
        l.sl = 1 + next(99);
        l.price = 1 + g % 97 + next(100) / 100.0;
        l.je = l.sl * l.price;
        std::snprintf(l.number, sizeof l.number, "RKD-%07d", i / 5);
        std::snprintf(l.code, sizeof l.code, "G%05d", g);
        std::snprintf(l.name, sizeof l.name, "货品%d", g);
        std::snprintf(l.store, sizeof l.store, "仓库%u", next(10) + 1);
        std::snprintf(l.partner, sizeof l.partner, "供应商%u", next(300) + 1);
        std::snprintf(l.day, sizeof l.day, "2026-%02u-%02u", next(12) + 1, next(28) + 1);
        l.audited = i % 20 == 0 ? "未审核" : "已审核";
        take(l);
    }
}

// The statement that inserts a line, its values numbered after `mark` ("?" for SQLite, "$" for the server).
std::string insertLine(const char* mark) {
    std::string text =
        "INSERT INTO 入库信息详表 (djbh, dwjc, ckmc, rdrq, jsr, zy, shbz, djlx, jm, bm, dw, sl, jhdj, je) "
        "VALUES (#1, #2, #3, #4, '员工1', '', #5, '采购入库', #6, #7, '个', #8, #9, #10)";
    for (size_t at = text.find('#'); at != std::string::npos; at = text.find('#', at))
        text.replace(at, 1, mark);
    return text;
}

// `lines` lines; with `forWriter` also a line outside the list (its goods code is the list's guard) and a goods-out
// document, the rows the writer changes.
void generate(const std::string& path, int lines, bool forWriter) {
    hand::Connection db(path);
    db.exec("BEGIN");
    hand::Statement insert(db.get(), insertLine("?").c_str());
    eachLine(lines, [&](const Line& l) {
        insert.bind(1, l.number).bind(2, l.partner).bind(3, l.store).bind(4, l.day);
        insert.bind(5, l.audited).bind(6, l.name).bind(7, l.code);
        insert.bind(8, l.sl).bind(9, l.price).bind(10, l.je);
        insert.run();
    });
    if (forWriter) {
        db.exec(
            "INSERT INTO 入库信息详表 (djbh, bm, jm, sl, jhdj, je, zy) VALUES ('RKD-9999999', '000000000', '货品0', "
            "1, 1, 1, '0')");
        db.exec("INSERT INTO 出库信息表 (djbh, dwjc, ckmc, rdrq, zy) VALUES ('CKD-0000001', '客户1', '仓库1', "
                "'2026-12-01', '0')");
    }
    db.exec("COMMIT");
}

// An amount of two decimals in whole cents, rounded inline (a call of llround per figure costs more).
long long cents(double amount) {
    return static_cast<long long>(amount * 100 + (amount < 0 ? -0.5 : 0.5));
}

// What a hand listed and holds: the count and sums as listed, whether it found its rows changed, the rows.
template <class Store> struct ListedIn {
    long long count = 0, jeCents = 0, slCents = 0;
    bool changed = false;
    Store rows;
};
using Listed = ListedIn<hand::Rows>;

// Every cell as SQLite gives it, held as lean as a hand would hold a million rows: each cell's type in a byte of one
// array and its number, or the place of its text, in 8 bytes of another; the texts one after another in one buffer,
// each after its length (7 bits a byte). Grown as vectors grow, the texts' room fitted once the last row is in.
class LeanRows {
public:
    void clear(int columns) {
        m_columns = columns;
        m_types.clear();
        m_values.clear();
        m_bytes.clear();
    }
    // Gives back every byte held.
    void release() {
        std::vector<unsigned char>().swap(m_types);
        std::vector<std::uint64_t>().swap(m_values);
        std::string().swap(m_bytes);
    }
    // Room for every cell of `rows` rows, once their count is known.
    void reserve(size_t rows) {
        m_types.reserve(rows * size_t(m_columns));
        m_values.reserve(rows * size_t(m_columns));
    }
    void fit() { m_bytes.shrink_to_fit(); }
    void addFrom(const hand::Statement& s, int first) {
        for (int c = first; c < first + m_columns; ++c) {
            const int type = s.type(c);
            std::uint64_t value = 0;
            if (type == SQLITE_INTEGER) {
                const long long v = s.integer(c);
                std::memcpy(&value, &v, sizeof value);
            } else if (type == SQLITE_FLOAT) {
                const double v = s.real(c);
                std::memcpy(&value, &v, sizeof value);
            } else if (type != SQLITE_NULL) {
                const std::string_view t = s.text(c);
                value = m_bytes.size();
                for (size_t n = t.size();; n >>= 7) {
                    m_bytes.push_back(char(n < 0x80 ? n : (n & 0x7f) | 0x80));
                    if (n < 0x80)
                        break;
                }
                m_bytes.append(t);
            }
            m_types.push_back((unsigned char)type);
            m_values.push_back(value);
        }
    }
    bool same(int row, const hand::Statement& s, int first) const { return hand::sameRow(*this, row, s, first); }
    int size() const { return m_columns ? int(m_types.size() / size_t(m_columns)) : 0; }
    int columns() const { return m_columns; }
    // A cell as hand::Rows holds it: a text's offset is its first byte's.
    hand::Rows::Cell at(int row, int column) const {
        const size_t i = size_t(row) * size_t(m_columns) + size_t(column);
        hand::Rows::Cell cell;
        cell.type = m_types[i];
        if (cell.type == SQLITE_INTEGER || cell.type == SQLITE_FLOAT) {
            std::memcpy(&cell.integer, &m_values[i], sizeof cell.integer);
        } else if (cell.type != SQLITE_NULL) {
            size_t at = m_values[i], n = 0;
            for (int shift = 0;; shift += 7) {
                const auto b = (unsigned char)m_bytes[at++];
                n |= size_t(b & 0x7f) << shift;
                if (b < 0x80)
                    break;
            }
            cell.offset = at;
            cell.size = unsigned(n);
        }
        return cell;
    }
    std::string_view text(const hand::Rows::Cell& c) const {
        return std::string_view(m_bytes).substr(c.offset, c.size);
    }

private:
    int m_columns = 0;
    std::vector<unsigned char> m_types;
    std::vector<std::uint64_t> m_values;
    std::string m_bytes;
};

// The file's data version as its last read found it (a commit of another connection moves it).
unsigned dataVersion(sqlite3* db) {
    unsigned version = 0;
    if (sqlite3_file_control(db, "main", SQLITE_FCNTL_DATA_VERSION, &version) != SQLITE_OK)
        throw hand::Failure("no data version");
    return version;
}

// The hand's list: one pass for keys, count and sums; then batches of rows by key, in the list's order.
template <class Store> class HandListIn : public ListedIn<Store> {
public:
    using ListedIn<Store>::count;
    using ListedIn<Store>::jeCents;
    using ListedIn<Store>::slCents;
    using ListedIn<Store>::changed;
    using ListedIn<Store>::rows;
    static constexpr int kBatch = 256;
    // Columns before the list's own in every read of rows: the key and the summed columns.
    static constexpr int kBefore = 3;
    HandListIn(hand::Connection& db, const std::string& order)
        : m_db(db), m_counted(db.get(), "SELECT count(*) FROM sqlite_master WHERE type='table' AND name='改动计数表'"), m_keys(db.get(), ("SELECT rowid, je, sl FROM 入库信息详表 WHERE bm<>?1 ORDER BY " + order).c_str()),
          m_row(db.get(), "SELECT rowid, je, sl, * FROM 入库信息详表 WHERE rowid=?1 AND (bm<>?2)"),
          m_range(db.get(), "SELECT rowid, je, sl, * FROM 入库信息详表 WHERE rowid BETWEEN ?1 AND ?2 AND (bm<>?3)"),
          m_page(db.get(), hand::KeyedRows::withPlaces("SELECT rowid, je, sl, * FROM 入库信息详表 WHERE rowid IN (",
                                                       ") AND (bm<>?257) ORDER BY rowid")
                               .c_str()) {}
    // The first screen: the keys, count and sums, and the first batch, in one read transaction.
    void list() {
        m_db.exec("BEGIN");
        m_listKeys.clear();
        m_batchSums.clear();
        jeCents = slCents = 0;
        m_next = 0;
        changed = m_moved = false;
        m_keys.bind(1, kGuard);
        double batchJe = 0, batchSl = 0;
        while (m_keys.step()) {
            m_listKeys.push_back(m_keys.integer(0));
            const double j = m_keys.real(1), s = m_keys.real(2);
            // The amounts have at most two decimals: added exactly in cents, as the list adds them in decimals.
            jeCents += cents(j);
            slCents += cents(s);
            batchJe += j;
            batchSl += s;
            if (m_listKeys.size() % kBatch == 0) {
                m_batchSums.push_back(batchJe);
                m_batchSums.push_back(batchSl);
                batchJe = batchSl = 0;
            }
        }
        if (m_listKeys.size() % kBatch != 0) {
            m_batchSums.push_back(batchJe);
            m_batchSums.push_back(batchSl);
        }
        m_keys.reset();
        count = (long long)m_listKeys.size();
        m_mark = dataVersion(m_db.get());
        m_countMark = tableCount();
        rows.clear(0);
        readBatch();
        m_db.exec("COMMIT");
    }
    bool more() const { return m_next < m_listKeys.size(); }
    // The next batch under the list's condition, in the list's order. The last one checks the rows held where anything
    // was committed since they were listed.
    void readBatch() {
        const size_t n = std::min(m_listKeys.size() - m_next, size_t(kBatch));
        if (n == 0)
            return; // nothing listed
        double batchJe = 0, batchSl = 0;
        const size_t found = readRows(m_next, n, [&](size_t, const hand::Statement& s) {
            if (rows.columns() == 0) {
                rows.clear(s.columns() - kBefore);
                if constexpr (requires { rows.reserve(size_t(1)); })
                    rows.reserve(m_listKeys.size()); // every row listed: their count is known
            }
            batchJe += s.real(1);
            batchSl += s.real(2);
            rows.addFrom(s, kBefore);
        });
        const size_t batch = m_next / kBatch;
        if (found != n || batchJe != m_batchSums[2 * batch] || batchSl != m_batchSums[2 * batch + 1])
            changed = true;
        m_next += n;
        m_moved = m_moved || dataVersion(m_db.get()) != m_mark;
        // Something was committed since the keys were read: the rows held are read again only where it may have
        // been to the listed table.
        if (!more() && m_moved && !changed && (!m_countMark || tableCount() != m_countMark))
            changed = !heldAsNow();
        if constexpr (requires { rows.fit(); })
            if (!more()) { // read to its end: nothing but the cells is held
                rows.fit();
                std::vector<long long>().swap(m_listKeys);
                std::vector<double>().swap(m_batchSums);
                m_next = 0;
            }
    }
    void scrollToEnd() {
        while (more())
            readBatch();
    }

private:
    // Reads the rows of keys [from, from + n) under the list's condition, each row to `each` with its place among
    // them, in the list's order; how many came.
    template <class Each> size_t readRows(size_t from, size_t n, Each&& each) {
        const long long* keys = m_listKeys.data() + from;
        if (n == 0)
            return 0;
        if (!std::is_sorted(keys, keys + n)) {
            size_t found = 0;
            for (size_t i = 0; i < n; ++i) {
                m_row.bindInteger(1, keys[i]).bind(2, kGuard);
                if (m_row.step()) {
                    each(i, m_row);
                    ++found;
                }
                m_row.reset();
            }
            return found;
        }
        // Keys in table order: a dense run read by its range, a sparse one by its keys; rows not among the keys
        // (come into the list since) are passed over.
        hand::Statement& read = keys[n - 1] - keys[0] < 2 * (long long)n ? m_range : m_page;
        if (&read == &m_range) {
            m_range.bindInteger(1, keys[0]).bindInteger(2, keys[n - 1]).bind(3, kGuard);
        } else {
            for (size_t i = 0; i < size_t(kBatch); ++i)
                if (i < n)
                    m_page.bindInteger(int(i + 1), keys[i]);
                else
                    m_page.bindNull(int(i + 1));
            m_page.bind(kBatch + 1, kGuard);
        }
        size_t at = 0, found = 0;
        while (read.step()) {
            const long long key = read.integer(0);
            while (at < n && keys[at] < key)
                ++at;
            if (at < n && keys[at] == key) {
                each(at++, read);
                ++found;
            }
        }
        read.reset();
        return found;
    }
    // The mark of the listed table's commits where the file counts them (prepared once the file is found to): its
    // count, the count of commits found uncounted, and, where the file's change counter moved past the one the last
    // counted commit left, that counter (a commit went uncounted). Nothing where the file counts none.
    std::optional<std::array<long long, 3>> tableCount() {
        if (!m_count) {
            const bool counted = m_counted.step() && m_counted.integer(0) > 0;
            m_counted.reset();
            if (!counted)
                return std::nullopt;
            m_count.emplace(m_db.get(), "SELECT bm, cs FROM 改动计数表 WHERE bm IN (?1, '#计数提交', '#未计提交')");
        }
        m_count->bind(1, kListed);
        std::array<long long, 3> mark{-1, 0, -1};
        bool table = false, first = true;
        long long counter = -1, countedAt = -2;
        while (m_count->step()) {
            if (std::exchange(first, false))
                counter = fileCounter(); // while the read holds the file
            const std::string_view name = m_count->text(0);
            const long long cs = m_count->isNull(1) ? -1 : m_count->integer(1);
            if (name == kListed) {
                mark[0] = cs;
                table = true;
            } else if (name == "#未计提交") {
                mark[1] = cs;
            } else {
                countedAt = cs;
            }
        }
        m_count->reset();
        if (!table || counter < 0)
            return std::nullopt;
        if (countedAt != counter)
            mark[2] = counter;
        return mark;
    }
    // The file's change counter (bytes 24 to 27 of its header, moved by every commit in the rollback journal).
    long long fileCounter() {
        sqlite3_file* file = nullptr;
        unsigned char b[4];
        if (sqlite3_file_control(m_db.get(), "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK || !file ||
            !file->pMethods || file->pMethods->xRead(file, b, sizeof b, 24) != SQLITE_OK)
            return -1;
        return (long long)b[0] << 24 | (long long)b[1] << 16 | (long long)b[2] << 8 | (long long)b[3];
    }
    // Whether every row held reads now, in one read, as it was read.
    bool heldAsNow() {
        m_db.exec("BEGIN");
        bool same = true;
        for (size_t from = 0; same && from < m_next; from += kBatch) {
            const size_t n = std::min(m_next - from, size_t(kBatch));
            const size_t found = readRows(from, n, [&](size_t i, const hand::Statement& s) {
                same = same && rows.same(int(from + i), s, kBefore);
            });
            same = same && found == n;
        }
        m_db.exec("COMMIT");
        return same;
    }

    hand::Connection& m_db;
    hand::Statement m_counted;
    std::optional<hand::Statement> m_count;
    hand::Statement m_keys, m_row, m_range, m_page;
    std::vector<long long> m_listKeys;
    std::vector<double> m_batchSums;
    size_t m_next = 0;
    unsigned m_mark = 0; // the data version the keys were listed at
    std::optional<std::array<long long, 3>> m_countMark; // and the listed table's mark, where the file counts commits
    bool m_moved = false;
};

using HandList = HandListIn<hand::Rows>;

// The first screen of the list sorted by je descending (equal amounts in key order): one pass in table order for the
// count and sums, the first page's keys kept by a bounded heap, then the page's rows by key; all in one read.
class HandTop : public Listed {
public:
    static constexpr size_t kPage = 256;
    explicit HandTop(hand::Connection& db)
        : m_db(db), m_scan(db.get(), "SELECT rowid, je, sl FROM 入库信息详表 WHERE bm<>?1"),
          m_row(db.get(), "SELECT * FROM 入库信息详表 WHERE rowid=?1") {}
    void list() {
        m_db.exec("BEGIN");
        count = jeCents = slCents = 0;
        changed = false;
        std::priority_queue<Place, std::vector<Place>, Before> page; // its top the last of the page
        m_scan.bind(1, kGuard);
        while (m_scan.step()) {
            ++count;
            const bool null = m_scan.isNull(1);
            const double j = m_scan.real(1);
            jeCents += cents(j);
            slCents += cents(m_scan.real(2));
            const Place p{null, j, m_scan.integer(0)};
            if (page.size() < kPage) {
                page.push(p);
            } else if (Before{}(p, page.top())) {
                page.pop();
                page.push(p);
            }
        }
        m_scan.reset();
        std::vector<Place> first(page.size());
        for (size_t i = first.size(); i-- > 0; page.pop())
            first[i] = page.top();
        rows.clear(0);
        for (const Place& p : first) {
            m_row.bindInteger(1, p.key);
            if (m_row.step()) {
                if (rows.columns() == 0)
                    rows.clear(m_row.columns());
                rows.add(m_row);
            }
            m_row.reset();
        }
        m_db.exec("COMMIT");
    }

private:
    struct Place {
        bool null;
        double je;
        long long key;
    };
    // The list's order: amounts from the largest, NULL last, equal ones by key.
    struct Before {
        bool operator()(const Place& a, const Place& b) const {
            if (a.null != b.null)
                return b.null;
            if (!a.null && a.je != b.je)
                return a.je > b.je;
            return a.key < b.key;
        }
    };
    hand::Connection& m_db;
    hand::Statement m_scan, m_row;
};

// ---- the writer ----

// Commits one change every 100 ms (to the first goods-out document, or to the line outside the list) until its
// input closes, through the program's write path as a clerk's program commits; prints "ready" after the first, and
// at the end how many and the longest wait for one.
int writer(const QString& path, const QString& what) {
    SqliteFile set = SqliteFile::open(path);
    const QSqlDatabase db = set.db();
    sql::exec(db, QStringLiteral("PRAGMA journal_mode=DELETE"));
    const QString change =
        what == QLatin1String("listed") ? QStringLiteral("UPDATE 入库信息详表 SET zy=? WHERE bm='000000000'")
        : what == QLatin1String("shown")
            ? QStringLiteral("UPDATE 入库信息详表 SET zy=? WHERE rowid=(SELECT min(rowid) FROM 入库信息详表)")
            : QStringLiteral("UPDATE 出库信息表 SET zy=? WHERE rowid=(SELECT min(rowid) FROM 出库信息表)");
    long long commits = 0;
    double longest = 0;
    const auto commit = [&] {
        QElapsedTimer t;
        t.start();
        sql::Transaction tx(db);
        if (sql::Statement(db, change).run(QString::number(++commits)) != 1)
            throw sql::Error(QStringLiteral("the writer's row is not there"));
        tx.commit();
        longest = std::max(longest, t.nsecsElapsed() / 1e6);
    };
    using Clock = std::chrono::steady_clock;
    commit();
    std::printf("ready\n");
    std::fflush(stdout);
    Clock::time_point next = Clock::now() + std::chrono::milliseconds(100);
    for (;;) {
        const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(next - Clock::now()).count();
        pollfd input{0, POLLIN, 0};
        if (poll(&input, 1, int(std::max<long long>(0, wait))) != 0)
            break; // its input closed: the measure is over
        commit();
        next = std::max(next + std::chrono::milliseconds(100), Clock::now());
    }
    std::printf("commits %lld longest %.1f\n", commits, longest);
    return 0;
}

// A writer process on a set, started afresh before each timed read; what it did, per side.
class Writers {
public:
    Writers(QString path, QString what) : m_path(std::move(path)), m_what(std::move(what)) {}
    ~Writers() {
        try {
            stop();
        } catch (const std::exception&) { // already told by the measure that stopped early
        }
    }
    void startFor(bool project) {
        stop();
        m_process = std::make_unique<QProcess>();
        m_process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process->start(QCoreApplication::applicationFilePath(), {QStringLiteral("--writer"), m_path, m_what});
        while (!m_process->canReadLine())
            if (!m_process->waitForReadyRead(-1))
                throw hand::Failure("the writer did not start");
        if (m_process->readLine().trimmed() != "ready")
            throw hand::Failure("the writer did not start");
        m_forProject = project;
    }
    void stop() {
        if (!m_process)
            return;
        m_process->closeWriteChannel();
        m_process->waitForFinished(-1);
        const QList<QByteArray> words = m_process->readAll().trimmed().split(' ');
        if (m_process->exitCode() != 0 || words.size() != 4)
            throw hand::Failure("the writer failed");
        Side& s = m_forProject ? project : hand;
        s.commits += words.at(1).toLongLong();
        s.longest = std::max(s.longest, words.at(3).toDouble());
        m_process.reset();
    }
    struct Side {
        long long commits = 0;
        double longest = 0;
    } project, hand;

private:
    QString m_path, m_what;
    std::unique_ptr<QProcess> m_process;
    bool m_forProject = false;
};

// A clerk scrolling the grid asks for the next batch this long after the last one came.
constexpr int kScrollPauseMs = 10;

// The milliseconds a list scrolled to its end spends listing and reading its batches, the clerk's pauses between them
// not counted.
double scrolledMs(const std::function<void()>& list, const std::function<bool()>& more,
                  const std::function<void()>& next) {
    QElapsedTimer t;
    t.start();
    list();
    double ms = t.nsecsElapsed() / 1e6;
    while (more()) {
        QThread::msleep(kScrollPauseMs);
        t.restart();
        next();
        ms += t.nsecsElapsed() / 1e6;
    }
    return ms;
}

// The medians of two such measures taken in turn after one warm-up of each, which goes first alternating from pair
// to pair; `reset(true)` before each of the project's and `reset(false)` before each of the baseline's.
std::pair<double, double> pairedScrolledMs(int runs, const std::function<double()>& project,
                                           const std::function<double()>& baseline,
                                           const std::function<void(bool)>& reset, QString* spread = nullptr) {
    QList<double> p, b;
    const auto timed = [&](bool forProject) {
        reset(forProject);
        (forProject ? p : b) << (forProject ? project : baseline)();
    };
    timed(true);
    timed(false);
    p.clear();
    b.clear();
    for (int i = 0; i < runs; ++i) {
        timed(i % 2 == 0);
        timed(i % 2 != 0);
    }
    if (spread) {
        const auto each = [](const QList<double>& ms) {
            QStringList out;
            for (const double m : ms)
                out << QString::number(m, 'f', 1);
            return out.join(QLatin1Char(' '));
        };
        *spread = QStringLiteral("project %1; hand %2").arg(each(p), each(b));
    }
    std::sort(p.begin(), p.end());
    std::sort(b.begin(), b.end());
    const auto median = [](const QList<double>& ms) {
        const qsizetype mid = ms.size() / 2;
        return ms.size() % 2 ? ms.at(mid) : (ms.at(mid - 1) + ms.at(mid)) / 2;
    };
    return {median(p), median(b)};
}

// ---- the server ----

// Rows as libpq gives them in text: a cell's bytes, or NULL.
class PgRows {
public:
    void clear(int columns) {
        m_columns = columns;
        m_cells.clear();
        m_bytes.clear();
    }
    int columns() const { return m_columns; }
    int size() const { return m_columns ? int(m_cells.size() / size_t(m_columns)) : 0; }
    // Appends row `r` of the result from column `first` on.
    void add(const PGresult* res, int r, int first) {
        for (int c = first; c < first + m_columns; ++c) {
            if (PQgetisnull(res, r, c)) {
                m_cells.push_back({0, -1});
                continue;
            }
            m_cells.push_back({m_bytes.size(), PQgetlength(res, r, c)});
            m_bytes.append(PQgetvalue(res, r, c), size_t(PQgetlength(res, r, c)));
        }
    }
    // Whether held row `at` is row `r` of the result from column `first` on.
    bool same(int at, const PGresult* res, int r, int first) const {
        for (int c = 0; c < m_columns; ++c) {
            const Cell& cell = m_cells[size_t(at) * size_t(m_columns) + size_t(c)];
            if (PQgetisnull(res, r, first + c) ? cell.length >= 0 : cell.length != PQgetlength(res, r, first + c))
                return false;
            if (cell.length > 0 &&
                std::memcmp(m_bytes.data() + cell.offset, PQgetvalue(res, r, first + c), size_t(cell.length)) != 0)
                return false;
        }
        return true;
    }
    // The cell's text; null for NULL.
    std::optional<std::string_view> cell(int r, int c) const {
        const Cell& cell = m_cells[size_t(r) * size_t(m_columns) + size_t(c)];
        if (cell.length < 0)
            return std::nullopt;
        return std::string_view(m_bytes).substr(cell.offset, size_t(cell.length));
    }

private:
    struct Cell {
        size_t offset;
        int length; // -1: NULL
    };
    int m_columns = 0;
    std::vector<Cell> m_cells;
    std::string m_bytes;
};

// A libpq result that frees itself and is checked for failure.
struct PgResult {
    PGresult* res;
    explicit PgResult(PGresult* r) : res(r) {
        const ExecStatusType s = PQresultStatus(r);
        if (s != PGRES_TUPLES_OK && s != PGRES_COMMAND_OK) {
            const std::string e = PQresultErrorMessage(r);
            PQclear(r);
            throw hand::Failure("hand PostgreSQL: " + e);
        }
    }
    ~PgResult() { PQclear(res); }
    PgResult(const PgResult&) = delete;
    PgResult& operator=(const PgResult&) = delete;
    int rows() const { return PQntuples(res); }
    const char* at(int r, int c) const { return PQgetvalue(res, r, c); }
};

// The hand's list on the server, in table order: the keys, count and sums, batches by a key array; rows shown that
// changed or went found by their versions once the list is read to its end.
class PgList {
public:
    static constexpr int kBatch = 256;
    static constexpr int kBefore = 4; // key, version, je, sl
    explicit PgList(handsave::Pq& db) : m_db(db) {
        m_keysName = db.prepared("SELECT bh, je, sl FROM 入库信息详表 WHERE bm<>$1 ORDER BY bh", 1);
        m_pageName = db.prepared("SELECT bh, xmin::text, je, sl, * FROM 入库信息详表 WHERE bh = ANY($1::bigint[]) "
                                 "AND (bm<>$2) ORDER BY bh",
                                 2);
        m_versionsName = db.prepared("SELECT bh, xmin::text, bm<>$2 FROM 入库信息详表 WHERE bh = ANY($1::bigint[]) "
                                     "ORDER BY bh",
                                     2);
        m_rowName = db.prepared("SELECT * FROM 入库信息详表 WHERE bh=$1 AND (bm<>$2)", 2);
        m_snapshotName = db.prepared("SELECT pg_current_snapshot()::text", 0);
    }
    void list() {
        m_db.exec("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY");
        const char* values[] = {kGuard};
        PgResult keys(PQexecPrepared(m_db.conn(), m_keysName, 1, values, nullptr, nullptr, 0));
        m_keys.clear();
        m_batchSums.clear();
        m_versions.clear();
        got.jeCents = got.slCents = 0;
        got.changed = false;
        m_next = 0;
        double batchJe = 0, batchSl = 0;
        for (int r = 0; r < keys.rows(); ++r) {
            m_keys.push_back(std::strtoll(keys.at(r, 0), nullptr, 10));
            const double j = std::strtod(keys.at(r, 1), nullptr), s = std::strtod(keys.at(r, 2), nullptr);
            got.jeCents += cents(j);
            got.slCents += cents(s);
            batchJe += j;
            batchSl += s;
            if (m_keys.size() % kBatch == 0) {
                m_batchSums.push_back(batchJe);
                m_batchSums.push_back(batchSl);
                batchJe = batchSl = 0;
            }
        }
        if (m_keys.size() % kBatch != 0) {
            m_batchSums.push_back(batchJe);
            m_batchSums.push_back(batchSl);
        }
        if (!std::is_sorted(m_keys.begin(), m_keys.end()))
            throw hand::Failure("the keys are not in table order");
        got.count = (long long)m_keys.size();
        got.rows.clear(0);
        m_mark = snapshot();
        readBatch();
        m_db.exec("COMMIT");
    }
    bool more() const { return m_next < m_keys.size(); }
    void readBatch() {
        const size_t n = std::min(m_keys.size() - m_next, size_t(kBatch));
        if (n == 0)
            return; // nothing listed
        const std::string keys = keyArray(m_next, n);
        const char* values[] = {keys.c_str(), kGuard};
        PgResult page(PQexecPrepared(m_db.conn(), m_pageName, 2, values, nullptr, nullptr, 0));
        if (got.rows.columns() == 0)
            got.rows.clear(PQnfields(page.res) - kBefore);
        double batchJe = 0, batchSl = 0;
        size_t at = m_next, found = 0;
        for (int r = 0; r < page.rows(); ++r) {
            const long long key = std::strtoll(page.at(r, 0), nullptr, 10);
            while (at < m_next + n && m_keys[at] < key)
                ++at;
            if (at == m_next + n || m_keys[at] != key)
                continue;
            ++at;
            ++found;
            m_versions.push_back(page.at(r, 1));
            batchJe += std::strtod(page.at(r, 2), nullptr);
            batchSl += std::strtod(page.at(r, 3), nullptr);
            got.rows.add(page.res, r, kBefore);
        }
        const size_t batch = m_next / kBatch;
        if (found != n || batchJe != m_batchSums[2 * batch] || batchSl != m_batchSums[2 * batch + 1])
            got.changed = true;
        m_next += n;
        if (!more() && !got.changed && snapshot() != m_mark)
            got.changed = !heldAsNow();
    }
    struct {
        long long count = 0, jeCents = 0, slCents = 0;
        bool changed = false;
        PgRows rows;
    } got;

private:
    std::string keyArray(size_t from, size_t n) const {
        std::string text = "{";
        for (size_t i = from; i < from + n; ++i)
            text += (i > from ? "," : "") + std::to_string(m_keys[i]);
        return text + "}";
    }
    std::string snapshot() {
        PgResult r(PQexecPrepared(m_db.conn(), m_snapshotName, 0, nullptr, nullptr, nullptr, 0));
        return r.at(0, 0);
    }
    // Whether every row held is, in one statement, of the version it was read at (or, of another, has the same cells)
    // and still in the list.
    bool heldAsNow() {
        const std::string keys = keyArray(0, m_next);
        const char* values[] = {keys.c_str(), kGuard};
        PgResult now(PQexecPrepared(m_db.conn(), m_versionsName, 2, values, nullptr, nullptr, 0));
        if (size_t(now.rows()) != m_next)
            return false;
        for (int r = 0; r < now.rows(); ++r) {
            if (std::strcmp(now.at(r, 2), "t") != 0)
                return false;
            if (m_versions[size_t(r)] == now.at(r, 1))
                continue;
            const std::string key = std::to_string(m_keys[size_t(r)]);
            const char* rowValues[] = {key.c_str(), kGuard};
            PgResult row(PQexecPrepared(m_db.conn(), m_rowName, 2, rowValues, nullptr, nullptr, 0));
            if (row.rows() != 1 || !got.rows.same(r, row.res, 0, 0))
                return false;
        }
        return true;
    }

    handsave::Pq& m_db;
    const char *m_keysName, *m_pageName, *m_versionsName, *m_rowName, *m_snapshotName;
    std::vector<long long> m_keys;
    std::vector<double> m_batchSums;
    std::vector<std::string> m_versions; // of each row held
    size_t m_next = 0;
    std::string m_mark;
};

// Where the model differs from the server rows the hand holds: "" when every cell agrees.
QString pgRowsDifference(const QAbstractItemModel& model, const PgRows& rows) {
    if (model.rowCount() != rows.size() || model.columnCount() != rows.columns())
        return QStringLiteral("%1×%2 cells against %3×%4")
            .arg(model.rowCount())
            .arg(model.columnCount())
            .arg(rows.size())
            .arg(rows.columns());
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < rows.columns(); ++c) {
            const QVariant v = model.data(model.index(r, c));
            const std::optional<std::string_view> cell = rows.cell(r, c);
            const QString hand = cell ? QString::fromUtf8(cell->data(), qsizetype(cell->size())) : QString();
            bool same = v.isNull() == !cell;
            if (same && cell) {
                switch (v.typeId()) {
                case QMetaType::Double:
                    same = v.toDouble() == hand.toDouble();
                    break;
                case QMetaType::QDate:
                    same = v.toDate().toString(Qt::ISODate) == hand;
                    break;
                default:
                    same = v.toString() == hand;
                }
            }
            if (!same)
                return QStringLiteral("row %1 column %2 (%3): project [%4] baseline [%5]")
                    .arg(r)
                    .arg(c)
                    .arg(model.headerData(c, Qt::Horizontal).toString(), v.toString(), cell ? hand : "NULL");
        }
    return {};
}

sql::List listOf(const QString& order) {
    sql::List list;
    list.table = QString::fromUtf8(kListed);
    list.where = QStringLiteral("bm<>?");
    list.values = {QString::fromLatin1(kGuard)};
    list.order = order;
    list.sums = {QStringLiteral("je"), QStringLiteral("sl")};
    return list;
}

// The totals' difference from the hand's; empty when they agree.
QString totalsDifference(const sql::ListTotals& totals, long long count, long long jeCents, long long slCents) {
    const auto total = [&](size_t i) {
        return i < totals.sums.size() ? totals.sums[i].totalText(-1) : QStringLiteral("0");
    };
    const QString je = total(0), sl = total(1);
    const QString handJe = QString::fromStdString(hand::plainNumber(double(jeCents) / 100)),
                  handSl = QString::fromStdString(hand::plainNumber(double(slCents) / 100));
    if (totals.count == count && je == handJe && sl == handSl)
        return {};
    return QStringLiteral("totals: project %1 %2 %3, hand %4 %5 %6")
        .arg(totals.count)
        .arg(je, sl)
        .arg(count)
        .arg(handJe, handSl);
}

// What a side holds on the heap once a read is done, and its most while reading, in bytes above where it began.
struct Held {
    long long held = 0, peak = 0;
};

// The bytes of the heap in use: chunks handed out of the arenas and blocks mapped on their own.
long long heapInUse() {
    const struct mallinfo2 m = mallinfo2();
    return (long long)(m.uordblks + m.hblkhd);
}

Held heldBy(const std::function<void()>& read) {
    const long long before = heapInUse();
    heap::live = 0;
    heap::peak = 0;
    heap::counting = true;
    read();
    heap::counting = false;
    return {heapInUse() - before, heap::peak.load()};
}

double megabytes(long long bytes) {
    return double(bytes) / (1024.0 * 1024.0);
}

// The server line; false where the two differ.
bool server(bool quick, int runs, QStringList& ratios) {
    QTemporaryDir stateDir;
    pgbench::Server server(stateDir.filePath(QStringLiteral("pg.state")));
    if (!server.ok()) {
        out << "PostgreSQL: " << server.whyNot() << "\n";
        return true;
    }
    const int lines = quick ? 6000 : kServerLines;
    const QSqlDatabase db = server.createDatabase(QStringLiteral("list_rows"));
    datagen::createSchema(db, schema::Database::AccountSet);
    handsave::Pq pq(server.socket(), server.port(), server.user(), QStringLiteral("list_rows"));
    {
        const char* insert = pq.prepared(QByteArray::fromStdString(insertLine("$")), 10);
        pq.exec("BEGIN");
        eachLine(lines, [&](const Line& l) {
            char exact[3][40];
            std::snprintf(exact[0], sizeof exact[0], "%.17g", l.sl);
            std::snprintf(exact[1], sizeof exact[1], "%.17g", l.price);
            std::snprintf(exact[2], sizeof exact[2], "%.17g", l.je);
            const char* values[] = {l.number, l.partner, l.store,  l.day,    l.audited,
                                    l.name,   l.code,    exact[0], exact[1], exact[2]};
            PgResult(PQexecPrepared(pq.conn(), insert, 10, values, nullptr, nullptr, 0));
        });
        pq.exec("COMMIT");
        pq.exec("ANALYZE 入库信息详表");
    }
    setupgrade::addChangeCounts(db); // as a clerk's program keeps a set it opens for writing
    // The other database, where a commit before each batch moves the cluster's snapshot.
    server.createDatabase(QStringLiteral("list_elsewhere"));
    handsave::Pq elsewhere(server.socket(), server.port(), server.user(), QStringLiteral("list_elsewhere"));
    elsewhere.exec("SET synchronous_commit = off");
    elsewhere.exec("CREATE TABLE beat (n bigint)");
    elsewhere.exec("INSERT INTO beat VALUES (0)");
    const auto beat = [&] { elsewhere.exec("UPDATE beat SET n = n + 1"); };

    const int projectPid = sql::scalar(db, "SELECT pg_backend_pid()").toInt();
    if (const QString why = pgbench::pinTogether({0, projectPid, pq.backendPid()}); !why.isEmpty())
        out << "PostgreSQL: the server processes are not pinned (" << why << "): expect more noise\n";
    sql::ListModel model;
    sql::ListTotals totals;
    const sql::List list = listOf({});
    PgList hand(pq);
    const bench::PairMs ms = bench::pairedMedianMs(
        runs,
        [&] {
            totals = model.open(db, list);
            while (model.canFetchMore()) {
                beat();
                model.fetchMore();
            }
        },
        [&] {
            hand.list();
            while (hand.more()) {
                beat();
                hand.readBatch();
            }
        });
    out << "server, read to its end with a commit in another database before each batch (" << totals.count
        << " rows listed, " << model.rowCount() << " held): " << ms.project << " ms (hand " << ms.baseline << " ms)\n";
    QString d = totalsDifference(totals, hand.got.count, hand.got.jeCents, hand.got.slCents);
    if (d.isEmpty() && model.changed() != hand.got.changed)
        d = QStringLiteral("changed: project %1, hand %2").arg(model.changed()).arg(hand.got.changed);
    if (d.isEmpty())
        d = pgRowsDifference(model, hand.got.rows);
    if (!d.isEmpty()) {
        out << "DIFFERENT read_to_end_server_other_database: " << d << "\n";
        return false;
    }
    ratios << bench::ratioLine(QStringLiteral("read_to_end_server_other_database"), ms.project, ms.baseline);
    return true;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 4 && args.at(1) == QLatin1String("--writer")) {
        try {
            return writer(args.at(2), args.at(3));
        } catch (const sql::Error& e) {
            std::fprintf(stderr, "writer failed: %s\n", qPrintable(e.text()));
            return 1;
        } catch (const std::exception& e) {
            std::fprintf(stderr, "writer failed: %s\n", e.what());
            return 1;
        }
    }
    const bool quick = bench::quick(args);
    const bool writersOnly = args.contains(QStringLiteral("--writers")); // the lines under a writer alone
    const int lines = writersOnly ? 1000 : quick ? kLines / 10 : kLines, runs = quick ? 7 : 11;
    const int writerLines = quick ? kWriterLines / 5 : kWriterLines, writerRuns = 7;
    QTemporaryDir temp;
    if (args.contains(QStringLiteral("--server"))) { // the server line alone
        QStringList ratios;
        if (!server(quick, quick ? 3 : 5, ratios))
            return 2;
        for (const QString& r : ratios)
            out << r;
        return 0;
    }
    try {
        const QString path = bench::setPath(args, temp, "listbench.mdb");
        const QString writerPath = bench::setPath(args, temp, "listbench-writer.mdb");
        for (const QString& p : {path, writerPath}) {
            QFile::remove(p);
            SqliteFile set = SqliteFile::create(p);
            datagen::createSchema(set.db(), schema::Database::AccountSet);
        }
        QElapsedTimer timer;
        timer.start();
        generate(path.toStdString(), lines, false);
        generate(writerPath.toStdString(), writerLines, true);
        for (const QString& p : {path, writerPath}) // as a clerk's program keeps a set it opens for writing
            setupgrade::addChangeCounts(SqliteFile::open(p).db());
        out << "generated " << lines << " and " << writerLines << " lines in " << timer.elapsed() / 1000.0 << " s; "
            << QFileInfo(path).size() / (1024 * 1024) << " MiB on disk; " << QThread::idealThreadCount() << " cores\n";
        out.flush();

        SqliteFile set = SqliteFile::open(path);
        hand::Connection lite(path.toStdString());
        sql::ListModel model;
        sql::ListTotals totals;
        const sql::List byTable = listOf({}), byAmount = listOf(QStringLiteral("je DESC"));
        HandList handByTable(lite, "rowid");
        HandTop handByAmount(lite);
        QStringList ratios;
        int failures = 0;
        const auto check = [&](const QString& name, const Listed& hand) {
            QString d = totalsDifference(totals, hand.count, hand.jeCents, hand.slCents);
            if (d.isEmpty() && model.changed() != hand.changed)
                d = QStringLiteral("changed: project %1, hand %2").arg(model.changed()).arg(hand.changed);
            if (d.isEmpty())
                d = hand::rowsDifference(model, hand.rows);
            if (!d.isEmpty()) {
                out << "DIFFERENT " << name << ": " << d << "\n";
                ++failures;
            }
        };
        const auto measure = [&](const QString& name, const QString& caption, const std::function<void()>& project,
                                 const std::function<void()>& baseline, const Listed& hand,
                                 const std::function<void(bool)>& reset = {}) {
            const bench::PairMs ms = bench::pairedMedianMs(runs, project, baseline, reset);
            out << caption << " (" << totals.count << " rows listed, " << model.rowCount() << " held): " << ms.project
                << " ms (hand " << ms.baseline << " ms); processor " << ms.projectCpu << " ms (hand " << ms.baselineCpu
                << " ms)\n";
            out.flush();
            check(name, hand);
            ratios << bench::ratioLine(name, ms.project, ms.baseline);
        };

        if (!writersOnly) {
            measure(
                "first_screen", "first screen: keys, count, sums and first rows",
                [&] { totals = model.open(set.db(), byTable); }, [&] { handByTable.list(); }, handByTable);
            measure(
                "read_to_end", "listed and read to its end as the grid scrolls",
                [&] {
                    totals = model.open(set.db(), byTable);
                    while (model.canFetchMore())
                        model.fetchMore();
                },
                [&] {
                    handByTable.list();
                    handByTable.scrollToEnd();
                },
                handByTable);
            measure(
                "refresh", "刷新 of a list read to its end", [&] { totals = model.open(set.db(), byTable); },
                [&] { handByTable.list(); }, handByTable,
                [&](bool project) {
                    if (project) {
                        model.open(set.db(), byTable);
                        sql::fetchAll(model);
                    } else {
                        handByTable.list();
                        handByTable.scrollToEnd();
                    }
                });
            measure(
                "sort_by_amount_first_screen", "sorted by 金额 descending: first screen",
                [&] { totals = model.open(set.db(), byAmount); }, [&] { handByAmount.list(); }, handByAmount);

            // The heap held once the list is read to its end as the grid scrolls, the hand holding the same cells as
            // leanly as it can: each side read once first (statements prepared, page caches full), then each measured
            // twice in turn from nothing held (a model of its own, the hand's rows given back); the smaller of each.
            {
                HandListIn<LeanRows> lean(lite, "rowid");
                std::optional<sql::ListModel> list;
                sql::ListTotals listed;
                const auto project = [&] {
                    list.emplace();
                    listed = list->open(set.db(), byTable);
                    while (list->canFetchMore())
                        list->fetchMore();
                };
                const auto hand = [&] {
                    lean.list();
                    lean.scrollToEnd();
                };
                const auto nothingHeld = [&] {
                    list.reset();
                    lean.rows.release();
                };
                project();
                nothingHeld();
                hand();
                Held p[2], h[2];
                for (int i = 0; i < 2; ++i) {
                    nothingHeld();
                    (i == 0 ? p : h)[i] = heldBy(i == 0 ? std::function<void()>(project) : hand);
                    nothingHeld();
                    (i == 0 ? h : p)[i] = heldBy(i == 0 ? std::function<void()>(hand) : project);
                }
                hand(); // beside the project's rows, to hold the same cells
                const Held pm{std::min(p[0].held, p[1].held), std::min(p[0].peak, p[1].peak)};
                const Held hm{std::min(h[0].held, h[1].held), std::min(h[0].peak, h[1].peak)};
                out << "read to its end, the heap held: " << megabytes(pm.held) << " MiB (hand " << megabytes(hm.held)
                    << " MiB; each measured twice: " << megabytes(p[0].held) << ", " << megabytes(p[1].held) << " and "
                    << megabytes(h[0].held) << ", " << megabytes(h[1].held) << ")";
                if (kPeakCounted)
                    out << "; at most while reading " << megabytes(pm.peak) << " MiB (hand " << megabytes(hm.peak)
                        << " MiB)";
                out << "\n";
                out.flush();
                QString d = totalsDifference(listed, lean.count, lean.jeCents, lean.slCents);
                if (d.isEmpty() && list->changed() != lean.changed)
                    d = QStringLiteral("changed: project %1, hand %2").arg(list->changed()).arg(lean.changed);
                if (d.isEmpty())
                    d = hand::rowsDifference(*list, lean.rows);
                if (!d.isEmpty()) {
                    out << "DIFFERENT read_to_end_memory: " << d << "\n";
                    ++failures;
                }
                ratios << bench::ratioLine(QStringLiteral("read_to_end_memory"), megabytes(pm.held),
                                           megabytes(hm.held));
                if (kPeakCounted)
                    ratios << bench::ratioLine(QStringLiteral("read_to_end_memory_peak"), megabytes(pm.peak),
                                               megabytes(hm.peak));
                nothingHeld();
            }
        }

        // Read to the end while another program commits every 100 ms.
        {
            SqliteFile writerSet = SqliteFile::open(writerPath);
            hand::Connection writerLite(writerPath.toStdString());
            HandList hand(writerLite, "rowid");
            // Commits to another table, to a line of the listed table outside the list, and to the first line shown
            // (then both must find the list changed).
            const QList<std::pair<QString, const char*>> writes{
                {QStringLiteral("other"), "another table"},
                {QStringLiteral("listed"), "a line of the listed table outside the list"},
                {QStringLiteral("shown"), "the first line shown"}};
            for (const auto& [what, where] : writes) {
                Writers writers(writerPath, what);
                QString spread;
                const QString name = what == QLatin1String("other") ? QStringLiteral("read_to_end_under_writer")
                                     : what == QLatin1String("listed")
                                         ? QStringLiteral("read_to_end_under_writer_listed_table")
                                         : QStringLiteral("read_to_end_under_writer_shown_line");
                const auto [project, baseline] = pairedScrolledMs(
                    writerRuns,
                    [&] {
                        return scrolledMs([&] { totals = model.open(writerSet.db(), byTable); },
                                          [&] { return model.canFetchMore(); }, [&] { model.fetchMore(); });
                    },
                    [&] {
                        return scrolledMs([&] { hand.list(); }, [&] { return hand.more(); }, [&] { hand.readBatch(); });
                    },
                    [&](bool forProject) { writers.startFor(forProject); }, &spread);
                out << "read to its end, another program committing to " << where << " every 100 ms (" << totals.count
                    << " rows listed, " << model.rowCount() << " held; a batch every " << kScrollPauseMs
                    << " ms, the pauses not counted): " << project << " ms (hand " << baseline
                    << " ms); found changed: " << (model.changed() ? "yes" : "no")
                    << "\n  each run, in turn: " << spread << " ms\n";
                check(name, hand);
                ratios << bench::ratioLine(name, project, baseline);
                writers.stop();
                out << "  the writer committed " << writers.project.commits << " times during the project's reads "
                    << "(its longest commit " << writers.project.longest << " ms), " << writers.hand.commits
                    << " during the hand's (" << writers.hand.longest << " ms)\n";
                out.flush();
            }
        }
        if (!writersOnly && !server(quick, quick ? 3 : 5, ratios))
            ++failures;
        if (failures)
            return 2;
        out << "the counts, sums, rows and changes agree\n";
        for (const QString& r : ratios)
            out << r;
    } catch (const sql::Error& e) {
        out << "failed: " << e.text() << "\n";
        return 1;
    } catch (const std::exception& e) { // the hand's failures
        out << "failed: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
