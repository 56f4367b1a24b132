#pragma once
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <optional>

namespace zelmar {

// A message a rule of the module gives the user, and how it is shown.
struct Message {
    enum Kind {
        Notice,   // "提示", information icon
        Plain,    // the application title, no icon
        YesOnly,  // the confirmation-type dialog with the single button Yes
        Question, // "询问", OK and Cancel
    };
    Kind kind = Notice;
    QString text;
    QString focus; // object name of the control that gets the focus; may be empty
    bool beep = false;
};

// One line of a grid of parts (bill of materials or document), as the grid's cells hold it.
struct PartLine {
    QString jm, bm, xh, gg, dw, sl, price, je, bz, cshw;
    bool used() const { return !jm.isEmpty() || !bm.isEmpty(); }
    bool complete() const {
        return !jm.isEmpty() && !bm.isEmpty() && !sl.isEmpty() && !price.isEmpty() && !je.isEmpty();
    }
};

// A model: the product's goods data with its bill of materials.
struct Model {
    QString zzbm, jm, qm, xh, gg, dw, dj, rbdj, cshw, sslb, jjsx, jjxx, bz, pjzs, pjje;
    QList<PartLine> lines;
};

// Sums of the line grid: quantity as plain number text, amount "0.00".
struct LineTotals {
    QString quantity = QStringLiteral("0");
    QString amount = QStringLiteral("0");
};

// Bills of materials in sc_model.mdb (`sc_model`, `sc_pl`) and the product's goods row in the server set.
class Models {
public:
    Models(const QSqlDatabase& sc, const QSqlDatabase& server, const QString& set);

    // Sort columns of the goods chooser's sort list, by its entries.
    static QString sortColumn(int entry);

    // The set's models: all (in the order written), by category (ascending by short name), or refreshed (by code).
    QList<Model> list() const;
    QList<Model> byCategory(const QString& category, const QString& sortColumn = QStringLiteral("jm"),
                            bool descending = false) const;
    QList<Model> refreshed() const;
    // The model of the set with its lines.
    std::optional<Model> load(const QString& zzbm) const;
    // The model by code over every set (the document windows' Enter); its lines come from the current set.
    std::optional<Model> findAnySet(const QString& zzbm) const;
    QList<PartLine> lines(const QString& zzbm) const;

    // Column 7 := column 5 × column 6 ("0.00") where both hold numbers; nothing when a cell is not a number.
    static std::optional<QString> lineAmount(const PartLine& line);
    static LineTotals totals(const QList<PartLine>& lines);

    // The checks of 保存 in order; nothing when the model may be saved.
    static std::optional<Message> check(Model& model);
    // Adds the model and creates the product in 货品信息表, both or neither. Returns the message to show.
    Message add(Model model);
    // Updates header, lines and the product's goods row, both or neither.
    Message modify(Model model);
    // The model's lines of the set and its header, in one transaction; the product's goods row stays.
    void remove(const QString& zzbm);

private:
    Model modelOf(const class QSqlRecord& r) const;
    void writeModel(const Model& m);
    QSqlDatabase m_sc, m_server;
    QString m_set;
};

// A goods item of the server set as the chooser and the drop-down list show it.
struct GoodsRow {
    QString bm, jm, qm, xh, gg, dw, dj, rbdj, cshw, sslb, jjsx, jjxx, bz, dhjf;
};

// The goods of the server set for the goods chooser and the editor's drop-down lookup.
class GoodsChooser {
public:
    enum class Lookup { Name, Pinyin, Code };
    explicit GoodsChooser(const QSqlDatabase& server);
    QList<GoodsRow> all() const;
    // A category with its sub-categories down to level 3 (the root or an unknown name: every goods item).
    QList<GoodsRow> byCategory(const QString& category, const QString& sortColumn, bool descending) const;
    // Only the category itself, sorted; every goods item when no category is chosen.
    QList<GoodsRow> sorted(const QString& category, const QString& sortColumn, bool descending) const;
    QList<GoodsRow> refreshed() const;
    // Goods whose name, pinyin initials or code starts with `prefix`.
    QList<GoodsRow> lookup(Lookup method, const QString& prefix) const;

private:
    QList<GoodsRow> select(const QString& where, const QVariantList& values, const QString& order) const;
    QSqlDatabase m_server;
};

// Text of a number cell: NULL or empty gives "", otherwise plain number text.
QString numberText(const QVariant& v);
// Amount text "0.00" of a value; NULL gives "".
QString amountText(const QVariant& v);
// A number box as a value to write: empty gives NULL; text that is not a number gives nothing.
std::optional<QVariant> numberValue(const QString& text);

} // namespace zelmar
