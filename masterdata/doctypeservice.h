#pragma once
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <optional>

// The goods-in and goods-out document types: a name (no uniqueness rule) and a description, in one of the two
// tables of the same shape.
class DocTypeService {
public:
    enum class Table { GoodsIn, GoodsOut };
    struct Row {
        QVariant id; // the hidden order column
        QString name;
        QString sm;
    };

    DocTypeService(const QSqlDatabase& db, Table table) : m_db(db), m_table(table) {}

    // 入库单据类型表 / rkdj or 出库单据类型表 / ckdj; the only two tables the window reaches.
    static QString tableName(Table table);
    static QString nameColumn(Table table);

    // Every type in table order.
    QList<Row> rows() const;
    QStringList names() const;
    void add(const QString& name, const QString& sm);
    // Changes the row `id` (name and description); returns the rows changed.
    int modify(const QVariant& id, const QString& name, const QString& sm);
    // Deletes every row of that name; returns how many.
    int remove(const QString& name);

private:
    QSqlDatabase m_db;
    Table m_table;
};
