#pragma once
#include <QByteArrayView>
#include <QString>
#include <algorithm>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// Codes (goods codes, customer names) grouped as a SQLite file compares them: text columns are COLLATE NOCASE, so
// ASCII letters count without regard to case and every other byte as it is. A summary that reads the lines as they
// come sums them per group here, as a grouped statement would. Groups are numbered in the order they first came.
namespace queries {

class CodeGroups {
public:
    // The group of `code` (UTF-8), added when it is new.
    int add(QByteArrayView code) {
        fold(code);
        const auto it = m_index.find(std::string_view(m_scratch));
        if (it != m_index.end())
            return it->second;
        const int group = int(m_first.size());
        m_index.emplace(m_scratch, group);
        m_first.emplace_back(code.data(), size_t(code.size()));
        return group;
    }
    // The group of `code`; -1 when there is none.
    int find(QByteArrayView code) {
        fold(code);
        const auto it = m_index.find(std::string_view(m_scratch));
        return it == m_index.end() ? -1 : it->second;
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
    static unsigned char lower(char c) {
        const auto u = static_cast<unsigned char>(c);
        return u >= 'A' && u <= 'Z' ? u + 32 : u;
    }
    void fold(QByteArrayView code) {
        m_scratch.resize(size_t(code.size()));
        for (qsizetype i = 0; i < code.size(); ++i)
            m_scratch[size_t(i)] = char(lower(code[i]));
    }
    struct Hash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    struct Equal {
        using is_transparent = void;
        bool operator()(std::string_view a, std::string_view b) const { return a == b; }
    };
    std::unordered_map<std::string, int, Hash, Equal> m_index;
    std::vector<std::string> m_first;
    std::string m_scratch;
};

} // namespace queries
