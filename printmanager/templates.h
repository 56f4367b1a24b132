#pragma once
#include <QList>
#include <QSqlDatabase>
#include <QStringList>
#include <QVariantMap>
#include <optional>

namespace qxprinter {

// A designed table header as stored: the header grid's sizes (fixed row and column included), the texts of rows
// 1.. and columns 1.., the column widths and row heights in designer pixels.
struct HeaderLayout {
    std::optional<std::pair<int, int>> size; // columns, rows; nothing when colrow_num has no row
    QList<QStringList> rows;                 // print_colrow in the order written
    std::optional<QList<int>> widths;        // col_num "1".."50"; entries of NULL columns are -1
    std::optional<QList<int>> heights;       // row_num "1".."50"
};

// Print templates in the current set: 打印设置表 (one row of settings per name), 打印设置表1 (printed column
// widths) and the header layout tables. Names are bound and compare without case. Throws sql::Error.
class PrintTemplates {
public:
    explicit PrintTemplates(const QSqlDatabase& db) : m_db(db) {}

    QStringList names() const;
    // The distinct non-empty values of a note column ("ywmc", "ywbz").
    QStringList notes(const QString& column) const;
    // The settings row of the name, column -> text (bkys as its integer); nothing when there is none.
    std::optional<QVariantMap> find(const QString& name) const;
    // The stored widths "1".."50" of 打印设置表1 (empty texts where not stored); empty without a row.
    QStringList widths(const QString& name) const;

    // Writes the settings row (edited when the name exists, else appended) and the widths of columns 1..n, in one
    // transaction.
    void save(const QString& name, const QVariantMap& settings, const QList<int>& widths) const;
    // Deletes the settings and width rows of the name, in one transaction; the header layout stays.
    void remove(const QString& name) const;

    HeaderLayout loadHeader(const QString& name) const;
    // Replaces the header layout of the name and sets the header cell font, size and alignment of its settings
    // row when there is one, in one transaction.
    void saveHeader(const QString& name, int columns, const QList<QStringList>& rows, const QList<int>& widths,
                    const QList<int>& heights, const QString& font, const QString& size, const QString& align) const;

    // A stored flag: "true" or "false"; anything else gives nothing.
    static std::optional<bool> flag(const QVariant& value);
    static QString flagText(bool on) { return on ? QStringLiteral("true") : QStringLiteral("false"); }
    // A stored colour: a value outside 0 .. 0xFFFFFF (or not a number) gives black.
    static int colour(const QVariant& value);

private:
    QSqlDatabase m_db;
};

} // namespace qxprinter
