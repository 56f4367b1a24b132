#pragma once
#include "summarytext.h"

#include "common/number.h"
#include "common/sql.h"

#include <QByteArrayView>
#include <QHash>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <numeric>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Codes (goods codes, customer names) grouped as a SQLite file compares them: text columns are COLLATE NOCASE, so
// ASCII letters count without regard to case and every other byte as it is. A summary that reads the lines as they
// come sums them per group here, as a grouped statement would. Groups are numbered in the order they first came.
// A lookup costs one hash of the folded bytes and, mostly, one probe of a flat table.
namespace queries {

class CodeGroups {
public:
    // The group of `code` (UTF-8), added when it is new.
    int add(QByteArrayView code) {
        const std::uint64_t h = fold(code);
        size_t at = slotOf(h);
        if (m_slots[at].group >= 0)
            return m_slots[at].group;
        const int group = int(m_first.size());
        m_first.emplace_back(code.data(), size_t(code.size()));
        m_keys.push_back(m_scratch);
        m_slots[at] = {tagOf(h), group};
        if (m_first.size() * 2 > m_slots.size())
            grow();
        return group;
    }
    // The group of `code`; -1 when there is none.
    int find(QByteArrayView code) {
        if (m_first.empty())
            return -1;
        return m_slots[slotOf(fold(code))].group;
    }
    int size() const { return int(m_first.size()); }
    // The text a group first came with.
    QString text(int group) const { return QString::fromUtf8(m_first[size_t(group)]); }
    const std::string& bytes(int group) const { return m_first[size_t(group)]; }

    // Whether `a` sorts before `b` as the file orders codes: folded bytes, then the shorter first.
    static bool less(std::string_view a, std::string_view b) {
        const size_t n = std::min(a.size(), b.size());
        for (size_t i = 0; i < n; ++i) {
            const unsigned char x = lower(a[i]), y = lower(b[i]);
            if (x != y)
                return x < y;
        }
        return a.size() < b.size();
    }
    // Sorts group numbers in the file's code order.
    void sort(std::vector<int>& groups) const {
        std::sort(groups.begin(), groups.end(), [this](int a, int b) { return less(bytes(a), bytes(b)); });
    }

private:
    // Eight bytes, so that the table of a large summary's codes stays small in the processor's cache.
    struct Slot {
        std::uint32_t tag = 0; // the high half of the code's hash; the low half places it
        int group = -1;
    };
    static std::uint32_t tagOf(std::uint64_t h) { return std::uint32_t(h >> 32); }
    static unsigned char lower(char c) {
        const auto u = static_cast<unsigned char>(c);
        return u >= 'A' && u <= 'Z' ? u + 32 : u;
    }
    // The hash of a folded key (FNV-1a).
    static std::uint64_t hashOf(std::string_view key) {
        std::uint64_t h = 14695981039346656037ull;
        for (const char c : key)
            h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ull;
        return h ^ (h >> 29);
    }
    // Folds `code` into the scratch key and returns its hash.
    std::uint64_t fold(QByteArrayView code) {
        m_scratch.resize(size_t(code.size()));
        for (qsizetype i = 0; i < code.size(); ++i)
            m_scratch[size_t(i)] = char(lower(code[i]));
        return hashOf(m_scratch);
    }
    // The slot of the scratch key: its group's, or the empty one where it would go.
    size_t slotOf(std::uint64_t h) {
        if (m_slots.empty())
            m_slots.resize(64);
        const size_t mask = m_slots.size() - 1;
        const std::uint32_t tag = tagOf(h);
        for (size_t at = size_t(h) & mask;; at = (at + 1) & mask) {
            const Slot& s = m_slots[at];
            if (s.group < 0 || (s.tag == tag && m_keys[size_t(s.group)] == m_scratch))
                return at;
        }
    }
    void grow() {
        std::vector<Slot> old(m_slots.size() * 2);
        old.swap(m_slots);
        const size_t mask = m_slots.size() - 1;
        for (const Slot& s : old)
            if (s.group >= 0) {
                size_t at = size_t(hashOf(m_keys[size_t(s.group)])) & mask;
                while (m_slots[at].group >= 0)
                    at = (at + 1) & mask;
                m_slots[at] = s;
            }
    }

    std::vector<Slot> m_slots;        // a power of two, at most half full
    std::vector<std::string> m_first; // each group's first text
    std::vector<std::string> m_keys;  // and its folded key
    std::string m_scratch;
};

// Items numbered from 0 in blocks of a fixed count: adding one never moves the others, so that a summary's sums,
// large and many, are neither copied as their count grows nor written into memory twice their size.
template <typename T> class Blocks {
public:
    T& emplace_back() {
        if (m_size % kBlock == 0)
            m_blocks.push_back(std::make_unique<T[]>(kBlock));
        ++m_size;
        return (*this)[m_size - 1];
    }
    T& operator[](size_t i) { return m_blocks[i / kBlock][i % kBlock]; }
    const T& operator[](size_t i) const { return m_blocks[i / kBlock][i % kBlock]; }
    size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }

private:
    static constexpr size_t kBlock = 256;
    std::vector<std::unique_ptr<T[]>> m_blocks;
    size_t m_size = 0;
};

// The one shape of every summary's streamed read: the rows of its statements read once as they come and summed per
// code as the file groups codes, one `Sums` per group in the order the codes first came, and the groups then taken
// in the file's order of codes. Where NULL is kept apart, a NULL code sums into a group of its own.
template <typename Sums> class GroupedSums {
public:
    explicit GroupedSums(bool nullApart = false) : m_nullApart(nullApart) {}

    // Every row of the statement once, handed to `add(sums, group, row)` with the sums of the code in `codeColumn`
    // (group -1 for the NULL code kept apart).
    template <typename Add> void read(const QSqlDatabase& db, const Bound& statement, int codeColumn, Add&& add) {
        for (sql::RowStream row(db, statement.text, statement.values); row.next();) {
            if (m_nullApart && row.isNull(codeColumn)) {
                if (!m_null)
                    m_null.emplace();
                add(*m_null, -1, row);
                continue;
            }
            const int g = group(row.utf8(codeColumn));
            add(m_sums[size_t(g)], g, row);
        }
    }
    // The group of `code`, a new one when the code is new.
    int group(QByteArrayView code) {
        const int g = m_codes.add(code);
        if (g == int(m_sums.size()))
            m_sums.emplace_back();
        return g;
    }
    // The group of `code`; -1 when no row had it.
    int find(QByteArrayView code) { return m_codes.find(code); }
    Sums& operator[](int group) { return m_sums[size_t(group)]; }
    const Sums& operator[](int group) const { return m_sums[size_t(group)]; }
    int size() const { return int(m_sums.size()); }
    bool empty() const { return m_sums.empty(); }
    // The sums of the NULL code, when NULL is kept apart and a row had it.
    const std::optional<Sums>& nullSums() const { return m_null; }
    const CodeGroups& codes() const { return m_codes; }
    // Group numbers in the file's order of codes.
    std::vector<int> inCodeOrder() const {
        std::vector<int> order(m_sums.size());
        std::iota(order.begin(), order.end(), 0);
        m_codes.sort(order);
        return order;
    }
    // Hands over the groups' codes and their sums.
    CodeGroups takeCodes() { return std::move(m_codes); }
    Blocks<Sums> takeSums() { return std::move(m_sums); }

private:
    CodeGroups m_codes;
    Blocks<Sums> m_sums;
    std::optional<Sums> m_null;
    bool m_nullApart = false;
};

// Which code a text names as the grids compare codes: through codeKey(), where case does not count. For ASCII codes
// that is how a file groups them too, so there a group is its own code; the other groups, and the codes a server's
// statement gave, go through codeKey(). Each group is known by the first group of its code.
class CodeKeys {
public:
    // The codes of a statement, numbered in order.
    explicit CodeKeys(const QStringList& codes) {
        for (const QString& code : codes) {
            const QString key = summary::codeKey(code);
            auto found = m_byKey.constFind(key);
            if (found == m_byKey.constEnd())
                found = m_byKey.insert(key, int(m_first.size()));
            m_first.push_back(*found);
        }
    }
    // The file's groups.
    explicit CodeKeys(CodeGroups groups) : m_groups(std::move(groups)), m_file(true) {
        m_first.resize(size_t(m_groups.size()));
        for (int g = 0; g < m_groups.size(); ++g)
            m_first[size_t(g)] = g;
        for (int g = 0; g < m_groups.size(); ++g)
            if (!isAscii(m_groups.bytes(g))) {
                const int first = keyOf(m_groups.bytes(g), g);
                if (first >= 0 && first != g)
                    m_first[size_t(g)] = m_first[size_t(first)];
            }
    }
    // The first group with the code of `group`.
    int of(int group) const { return m_first[size_t(group)]; }
    // The first group with the code of any text; -1 when none has it.
    int find(QByteArrayView code) {
        const int g = m_file && isAscii(code) ? m_groups.find(code) : keyOf(code, -1);
        return g < 0 ? -1 : m_first[size_t(g)];
    }
    int size() const { return int(m_first.size()); }

    static bool isAscii(QByteArrayView bytes) {
        for (char c : bytes)
            if (static_cast<unsigned char>(c) >= 0x80)
                return false;
        return true;
    }

private:
    // The group whose code has the key of `code`; `group` becomes the key's first when it has none and is >= 0.
    int keyOf(QByteArrayView code, int group) {
        const QString key = summary::codeKey(QString::fromUtf8(code));
        if (m_file) {
            const QByteArray bytes = key.toUtf8();
            if (isAscii(bytes))
                return m_groups.find(bytes);
        }
        const auto found = m_byKey.constFind(key);
        if (found != m_byKey.constEnd())
            return *found;
        if (group >= 0)
            m_byKey.insert(key, group);
        return group;
    }
    CodeGroups m_groups;
    bool m_file = false;
    QHash<QString, int> m_byKey;
    std::vector<int> m_first;
};

} // namespace queries
