#pragma once
#include <QSqlDatabase>
#include <QString>

class Tform_data;

// The four fields of a warehouse as the dialog holds them; an empty text means "not filled".
struct WarehouseFields {
    QString ckmc; // 仓库名称
    QString ckwz; // 仓库位置
    QString ckdz; // 仓库地址
    QString bz;   // 备注
};

// The rules of the warehouse table: add, change (with the rename cascade), delete (with the stock rows if asked).
// Names compare as the database compares text, so a change of letter case alone is no conflict.
class WarehouseService {
public:
    enum class AddResult { Added, EmptyName, Duplicate };
    enum class ModifyResult { Modified, EmptyName, NameTaken };

    explicit WarehouseService(const QSqlDatabase& db) : m_db(db) {}

    // Appends the warehouse with its filled fields. Throws sql::Error when the database fails.
    AddResult add(const WarehouseFields& fields);
    // Writes the filled fields into the warehouse named `oldName` and carries a new name into the documents and
    // stock rows, all in one transaction. A name held by another warehouse is refused and nothing is written.
    ModifyResult modify(const QString& oldName, const WarehouseFields& fields);
    // Deletes the warehouse and, when asked, its stock rows, together or not at all. Throws sql::Error.
    void remove(const QString& name, bool withStockRows);

    bool exists(const QString& name) const;

    // The list's statement after 刷新: all warehouses by position.
    static QString refreshStatement();
    // Re-reads the data module's warehouse list with that statement.
    static void refresh(Tform_data* data);

private:
    QSqlDatabase m_db;
};
