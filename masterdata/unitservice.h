#pragma once
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <optional>
#include <variant>

// The units of measure in 计量单位信息表. Rows are told apart by their hidden ordering number `seq`, since the
// table has no key of its own.
class UnitService {
public:
    enum class Result { Saved, Empty, Duplicate };

    explicit UnitService(const QSqlDatabase& db) : m_db(db) {}
    static QString messageOf(Result result);

    QStringList names() const;
    // 保存 of a new unit: not empty, not there yet. Throws sql::Error.
    Result add(const QString& name);
    // 保存 of a changed unit: not empty; the new name is not compared with the others. Throws sql::Error.
    Result rename(qint64 seq, const QString& name);
    // Returns whether a row was deleted. Throws sql::Error.
    bool remove(qint64 seq);

private:
    QSqlDatabase m_db;
};

// One row of dwzh: sl1 units dw1 of the goods bm equal sl2 units dw2.
struct Conversion {
    QString zhbh; // conversion code, unique across all goods
    QString bm;
    QString jm;
    QString sl1; // the numbers as typed or as stored (plain decimal text)
    QString dw1;
    QString sl2;
    QString dw2;
};

// Where a refusal sends the focus in the conversion window.
enum class ConversionField { None, Code, Number1, Number2, Unit1, Unit2, Warehouse };

// What the conversion window says: the text, whether it beeps first, the field it focuses.
struct ConversionMessage {
    QString text;
    bool beep = true;
    ConversionField focus = ConversionField::None;
};

// A change of unit as computed from the stock unit and the conversion: quantities are multiplied by nNew / nOld,
// prices by nOld / nNew.
struct UnitChange {
    QString oldUnit;
    QString newUnit;
    double nOld = 0;
    double nNew = 0;
};

namespace unitchange {

// The change for a stock row in `stockUnit` under the conversion n1 u1 = n2 u2 (numbers as typed); the refusals
// of an empty warehouse, no stock unit, bad numbers and a stock unit that is neither u1 nor u2, in that order.
std::variant<UnitChange, ConversionMessage> plan(const QString& warehouse, const QString& stockUnit, const QString& n1,
                                                 const QString& u1, const QString& n2, const QString& u2);
// value × multiplier ÷ divisor, the product first, in extended precision.
double scale(double value, double multiplier, double divisor);

} // namespace unitchange

// The unit conversions of the goods (dwzh) and the change of a goods' unit.
class ConversionService {
public:
    explicit ConversionService(const QSqlDatabase& db) : m_db(db) {}

    static QString numbersRefused(); // "转换数必须为大于0的数字！"
    // Both numbers are numbers above 0; the refusal of the first that is not.
    static std::optional<ConversionMessage> checkNumbers(const QString& n1, const QString& n2);

    // The goods' conversions in table order.
    QList<Conversion> ofGoods(const QString& bm) const;
    std::optional<Conversion> find(const QString& zhbh) const;
    // The unit of the goods' stock row in that warehouse; empty when there is none.
    QString stockUnit(const QString& warehouse, const QString& bm) const;

    // 保存 in the add (`modify` false) or change mode: the field checks in the window's order, then the code
    // lookup. Returns the text to show (a success when `ok`). Throws sql::Error.
    struct Outcome {
        bool ok = false;
        ConversionMessage message; // the success text, or the refusal
    };
    Outcome save(const Conversion& c, bool modify);
    // 删除 by the code in the field. Returns the text to show. Throws sql::Error.
    Outcome remove(const QString& zhbh);

    // 更换 after the question, planned from the unit of the warehouse's stock row: that row and, while it is still
    // in the old unit, the goods row move to the new unit; one transaction. Returns the refusal, or nothing when
    // done. Throws sql::Error.
    std::optional<ConversionMessage> changeUnit(const QString& bm, const QString& warehouse, const QString& n1,
                                                const QString& u1, const QString& n2, const QString& u2);

private:
    QSqlDatabase m_db;
};
