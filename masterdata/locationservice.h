#pragma once
#include <QSqlDatabase>
#include <QString>
#include <optional>

// A storage location as the location window holds it; an empty text means "not filled".
struct LocationFields {
    QString ckmc; // 仓库名称
    QString hwmc; // 货位名称
    QString wzms; // 位置描述
    QString bz;   // 备注
    int bh = 0;   // running number
    QString hwbh; // code, "HW" + 3 digits
};

// The rules of 货位信息表: numbering, add, change keeping emptied fields, delete. A location is named by its
// warehouse and its name; its tree text is name + "(" + code + ")".
class LocationService {
public:
    enum class Result {
        Added,
        Modified,
        NoWarehouse,      // warehouse field empty
        NoName,           // location name empty
        UnknownWarehouse, // not in 仓库信息表: the location would show in no tree
        Duplicate,        // the warehouse has that location already (add)
    };

    explicit LocationService(const QSqlDatabase& db) : m_db(db) {}

    // The running number and code of the next location: the largest number + 1.
    int nextNumber() const;
    static QString codeOf(int number);
    static QString messageOf(Result result);

    // The location shown in the tree by `bs`.
    std::optional<LocationFields> findByText(const QString& bs) const;

    // 保存 in add mode (`modify` false) or change mode. A change whose row has gone appends it again with the
    // number and code it was loaded with. Throws sql::Error.
    Result save(const LocationFields& fields, bool modify);
    // Deletes the warehouse's locations of that name; returns the rows deleted. Throws sql::Error.
    int remove(const QString& ckmc, const QString& hwmc);

private:
    QSqlDatabase m_db;
};
