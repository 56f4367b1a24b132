#pragma once
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <optional>

// The account set's settings row 系统信息表 as the settings and company windows show and write it.
namespace setsettings {

enum class Search { Name, Pinyin, Code }; // hpcx "hz", "py", anything else

// Page 系统参数设置.
struct SystemPage {
    bool direct = false;    // sfgz "true": 直接过帐, else 审核后过帐
    bool mayChoose = false; // gzqx "true"
    Search search = Search::Code;
    bool operator==(const SystemPage&) const = default;
};

// Page 帐套参数设定.
struct SetPage {
    std::optional<QString> decimals; // "0" to "6" for a known mask; nothing leaves the list's text as it was
    bool fifo = false;               // sffs "1"
    bool negativeStock = false;      // fkc "true"
    bool operator==(const SetPage&) const = default;
};

// The four values that 确定&O writes and the login state takes over.
struct SetValues {
    QString xsdcd, sffs, shf, fkc;
    bool operator==(const SetValues&) const = default;
};

struct Company {
    QString ksmc, tel, fax, dz, bz;
    bool operator==(const Company&) const = default;
};

SystemPage systemPageOf(const QString& sfgz, const QString& gzqx, const QString& hpcx);
SetPage setPageOf(const QString& xsdcd, const QString& sffs, const QString& fkc);
// The mask for a decimals text "0" to "6"; any other text keeps the stored mask.
QString maskFor(const QString& decimals, const QString& storedMask);
QString hpcxOf(Search search);

class SetSettings {
public:
    explicit SetSettings(const QSqlDatabase& db) : m_db(db) {}

    SystemPage systemPage() const;
    SetPage setPage() const;
    // 确定&S: hpcx, sfgz and gzqx into the row (made when the table is empty). Throws sql::Error.
    void saveSystemPage(const SystemPage& page) const;
    // 确定&O: xsdcd (from the stored mask read afresh), sffs, shf and fkc; returns what was written.
    SetValues saveSetPage(const QString& decimalsText, bool fifo, bool negativeStock) const;

    // The tables 整理数据库 offers, "全部" first.
    static const QStringList& purgeItems();
    enum class PurgeResult { Emptied, EmptiedAll, Failed };
    // Empties the named table or, for "全部", every listed table in one transaction; a name not on the list (after
    // trimming blanks) or a database error deletes nothing.
    PurgeResult purge(const QString& text) const;

    Company company() const;
    // The non-empty fields only; an emptied field keeps the stored value. Throws sql::Error.
    void saveCompany(const Company& company) const;

private:
    QSqlDatabase m_db;
};

} // namespace setsettings
