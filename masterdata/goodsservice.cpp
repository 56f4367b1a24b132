/*
 * Checks and stores goods records in the table 货品信息表. validate returns the first refusal; values
 * turns the typed text into stored values. add validates, then inserts. modify validates, then
 * updates the row by code and cascades the change inside one transaction.
 */
#include "goodsservice.h"

#include "cascades.h"

#include "common/number.h"
#include "common/pinyin.h"
#include "common/sql.h"

namespace {
const QString kTable = QStringLiteral("货品信息表");

// An empty optional text field is stored as NULL rather than as an empty string.
QVariant textOrNull(const QString& text) {
    return text.isEmpty() ? QVariant() : QVariant(text);
}
} // namespace

// The checks run in a fixed order: code, short name, duplicate code (only when adding), the two
// prices, the upper limit, then the lower limit. Empty numeric fields pass.
std::optional<GoodsRefusal> GoodsService::validate(const GoodsInput& in, bool adding) const {
    if (in.bm.isEmpty())
        return GoodsRefusal{QStringLiteral("货品编码不可为空！"), QStringLiteral("Edit1")};
    if (in.jm.isEmpty())
        return GoodsRefusal{QStringLiteral("货品简名不可为空！"), QStringLiteral("Edit2")};
    if (adding && sql::scalar(m_db, QStringLiteral("SELECT 1 FROM 货品信息表 WHERE bm=? LIMIT 1"), {in.bm}).isValid())
        return GoodsRefusal{QStringLiteral("货品编码相同的货品记录已经存在！"), QStringLiteral("Edit1")};
    for (const auto& [text, field] : {std::pair{&in.dj, "Edit6"}, std::pair{&in.rbdj, "Edit7"}})
        if (!text->isEmpty() && !num::parseNumber(*text))
            return GoodsRefusal{QStringLiteral("价格为非法数字！"), QString::fromLatin1(field)};
    if (!in.jjsx.isEmpty() && !num::parseNumber(in.jjsx))
        return GoodsRefusal{QStringLiteral("警戒上限为非法数字！"), QStringLiteral("Edit8")};
    if (!in.jjxx.isEmpty() && !num::parseNumber(in.jjxx))
        return GoodsRefusal{QStringLiteral("警戒下限为非法数字！"), QStringLiteral("Edit9")};
    return std::nullopt;
}

QVariantMap GoodsService::values(const GoodsInput& in) const {
    const auto price = [this](const QString& text) {
        // An empty price is stored as 0. Any other price is parsed and rounded with the set's
        // amount mask.
        return text.isEmpty() ? 0.0 : num::roundAmount(num::parseNumber(text).value_or(0), m_mask);
    };
    QVariantMap v{{"bm", in.bm},
                  {"jm", in.jm},
                  {"qm", textOrNull(in.qm)},
                  {"py", pinyin::initials(in.jm)},
                  {"xh", textOrNull(in.xh)},
                  {"gg", textOrNull(in.gg)},
                  {"dw", textOrNull(in.dw)},
                  {"dj", price(in.dj)},
                  {"rbdj", price(in.rbdj)},
                  {"cshw", textOrNull(in.cshw)},
                  {"sslb", textOrNull(in.sslb)},
                  {"jjsx", in.jjsx.isEmpty() ? 0.0 : num::parseNumber(in.jjsx).value_or(0)},
                  {"bz", textOrNull(in.bz)}};
    // jjxx is left out when empty, so the insert or update does not write that column.
    if (!in.jjxx.isEmpty())
        v.insert(QStringLiteral("jjxx"), num::parseNumber(in.jjxx).value_or(0));
    return v;
}

void GoodsService::add(const GoodsInput& in) const {
    if (const auto refusal = validate(in, true))
        throw Failure(refusal->message);
    sql::insertRow(m_db, kTable, values(in));
}

void GoodsService::modify(const GoodsInput& in) const {
    if (const auto refusal = validate(in, false))
        throw Failure(refusal->message);
    QVariantMap v = values(in);
    // The code is the key of the WHERE clause, so it is not among the values updated.
    v.remove(QStringLiteral("bm"));
    sql::Transaction tx(m_db);
    // When no row has this code, the throw leaves the transaction uncommitted and the cascade does
    // not run.
    if (sql::updateWhere(m_db, kTable, v, {{"bm", in.bm}}) == 0)
        throw sql::Error(QStringLiteral("货品编码为") + in.bm + QStringLiteral("的货品记录已不存在！"));
    cascades::goodsChanged(m_db, in.bm);
    tx.commit();
}
