#pragma once
// The pieces of the hand-written baselines: a connection and statements of the sqlite3 library itself (no Qt), and
// the keys by which codes group as the database compares them (ASCII letters without regard to case), written
// plainly and apart from the project's own grouping.
#include "handnumber.h"

#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace hand {

struct Failure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class Statement {
public:
    Statement(sqlite3* db, const char* text) : m_db(db) {
        if (sqlite3_prepare_v2(db, text, -1, &m_st, nullptr) != SQLITE_OK)
            throw Failure(std::string(sqlite3_errmsg(db)) + ": " + text);
    }
    ~Statement() { sqlite3_finalize(m_st); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    Statement& bind(int i, std::string_view text) {
        check(sqlite3_bind_text(m_st, i, text.data(), int(text.size()), SQLITE_TRANSIENT));
        return *this;
    }
    Statement& bind(int i, double v) {
        check(sqlite3_bind_double(m_st, i, v));
        return *this;
    }
    Statement& bindInteger(int i, long long v) {
        check(sqlite3_bind_int64(m_st, i, v));
        return *this;
    }
    Statement& bindNull(int i) {
        check(sqlite3_bind_null(m_st, i));
        return *this;
    }
    bool step() {
        const int rc = sqlite3_step(m_st);
        if (rc == SQLITE_ROW)
            return true;
        if (rc != SQLITE_DONE)
            throw Failure(sqlite3_errmsg(m_db));
        return false;
    }
    void run() {
        while (step()) {
        }
        sqlite3_reset(m_st);
    }
    void reset() { sqlite3_reset(m_st); }
    std::string_view text(int c) const {
        const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(m_st, c));
        return t ? std::string_view(t, size_t(sqlite3_column_bytes(m_st, c))) : std::string_view();
    }
    double real(int c) const { return sqlite3_column_double(m_st, c); }
    long long integer(int c) const { return sqlite3_column_int64(m_st, c); }
    bool isNull(int c) const { return sqlite3_column_type(m_st, c) == SQLITE_NULL; }
    int type(int c) const { return sqlite3_column_type(m_st, c); } // SQLITE_INTEGER, SQLITE_FLOAT, …
    int columns() const { return sqlite3_column_count(m_st); }

private:
    void check(int rc) {
        if (rc != SQLITE_OK)
            throw Failure(sqlite3_errmsg(m_db));
    }
    sqlite3* m_db;
    sqlite3_stmt* m_st = nullptr;
};

// A connection of its own to the file, with the project's durability and cache.
class Connection {
public:
    // Used by one thread and opened without SQLite's per-call mutex, as the Qt driver opens the project's; `flags`
    // beside those.
    explicit Connection(const std::string& path, int flags = 0) {
        if (sqlite3_open_v2(path.c_str(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | flags, nullptr) !=
            SQLITE_OK)
            throw Failure("cannot open " + path);
        sqlite3_busy_timeout(m_db, 10000);
        exec("PRAGMA journal_mode=DELETE");
        exec("PRAGMA synchronous=FULL");
        exec("PRAGMA cache_size=-65536");
    }
    ~Connection() { sqlite3_close_v2(m_db); }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    sqlite3* get() const { return m_db; }
    void exec(const char* text) {
        char* error = nullptr;
        if (sqlite3_exec(m_db, text, nullptr, nullptr, &error) != SQLITE_OK) {
            const std::string e = error ? error : "error";
            sqlite3_free(error);
            throw Failure(e + ": " + text);
        }
    }
    long long changes() const { return sqlite3_changes64(m_db); }

private:
    sqlite3* m_db = nullptr;
};

// Codes as the database groups them under COLLATE NOCASE, which folds the ASCII letters and no other byte: one
// index per folded code, in the order codes first came. Plain on purpose (the standard string hash over an open table
// of its own, nothing shared with the project's grouping), so that the bench catches a grouping fault of the
// project's.
class Keys {
public:
    // The index of `code` and whether it is new.
    std::pair<int, bool> add(std::string_view code) {
        const size_t h = fold(code);
        int& slot = m_slots[probe(h)];
        if (slot >= 0)
            return {slot, false};
        slot = int(m_keys.size());
        m_keys.emplace_back(m_folded);
        m_hashes.push_back(h);
        if (m_keys.size() * 2 > m_slots.size())
            grow();
        return {int(m_keys.size()) - 1, true};
    }
    // The index of `code`; -1 when it never came.
    int find(std::string_view code) { return m_slots[probe(fold(code))]; }
    int size() const { return int(m_keys.size()); }

private:
    size_t fold(std::string_view code) {
        char* out = m_buffer;
        if (code.size() > sizeof m_buffer) {
            m_scratch.resize(code.size());
            out = m_scratch.data();
        }
        for (size_t i = 0; i < code.size(); ++i)
            out[i] = code[i] >= 'A' && code[i] <= 'Z' ? char(code[i] - 'A' + 'a') : code[i];
        m_folded = std::string_view(out, code.size());
        return std::hash<std::string_view>()(m_folded);
    }
    size_t probe(size_t h) const {
        const size_t mask = m_slots.size() - 1;
        for (size_t at = h & mask;; at = (at + 1) & mask) {
            const int k = m_slots[at];
            if (k < 0 || (m_hashes[size_t(k)] == h && m_keys[size_t(k)] == m_folded))
                return at;
        }
    }
    void grow() {
        m_slots.assign(m_slots.size() * 2, -1);
        const size_t mask = m_slots.size() - 1;
        for (size_t k = 0; k < m_keys.size(); ++k) {
            size_t at = m_hashes[k] & mask;
            while (m_slots[at] >= 0)
                at = (at + 1) & mask;
            m_slots[at] = int(k);
        }
    }
    std::vector<int> m_slots = std::vector<int>(1024, -1); // a power of two, at most half full
    std::vector<std::string> m_keys;
    std::vector<size_t> m_hashes;
    char m_buffer[64]; // the folded code, when it fits
    std::string m_scratch;
    std::string_view m_folded;
};

// Whether a sorts before b as the database orders codes: SQLite's own NOCASE comparison (its case-blind compare
// over the shorter length, then the shorter first).
inline bool codeLess(std::string_view a, std::string_view b) {
    const int r = sqlite3_strnicmp(a.data(), b.data(), int(std::min(a.size(), b.size())));
    return r != 0 ? r < 0 : a.size() < b.size();
}

// The hand's own decimal sum as an aggregate on its connection: hand_sum(value), NULL over no figure.
inline void decimalSums(Connection& c) {
    const auto step = [](sqlite3_context* context, int, sqlite3_value** argv) {
        auto* sum = static_cast<DecimalSum*>(sqlite3_aggregate_context(context, sizeof(DecimalSum)));
        if (!sum)
            return;
        if (sqlite3_value_type(argv[0]) == SQLITE_INTEGER)
            sum->add(static_cast<long long>(sqlite3_value_int64(argv[0])));
        else if (sqlite3_value_type(argv[0]) != SQLITE_NULL)
            sum->add(sqlite3_value_double(argv[0]));
    };
    const auto final = [](sqlite3_context* context) {
        auto* sum = static_cast<DecimalSum*>(sqlite3_aggregate_context(context, 0));
        if (sum && sum->anything())
            sqlite3_result_double(context, sum->value());
        else
            sqlite3_result_null(context);
        // The context is SQLite's zeroed memory, which it frees itself; only a wide part made in it is ours.
        if (sum)
            sum->~DecimalSum();
    };
    if (sqlite3_create_function_v2(c.get(), "hand_sum", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, nullptr, step,
                                   final, nullptr) != SQLITE_OK)
        throw Failure("hand_sum");
}

} // namespace hand
