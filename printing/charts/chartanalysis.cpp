/*
 * Describes five chart screens by class name, right key, title, table, grouping columns and filter
 * criteria, built once into a static list. ChartAnalysis lists the distinct values of a grouping
 * column, then sums sl and je for each value under the chosen criteria, adding amount and quantity
 * points to a ChartModel. The usual order is columnOf to map the chosen item to its column, then
 * candidates for the value list, then draw for the points. drawOverall instead sums the four
 * detail tables plus the stock table.
 */
#include "chartanalysis.h"

#include "queries/documentqueries.h"

#include "common/sql.h"

#include <QSqlQuery>

namespace charts {

// Positions outside 0 to 9 are clamped: -1 gets colour 0 and 15 gets colour 9.
QColor pointColour(int position) {
    // Red, blue, yellow, lime, aqua, green, fuchsia, the active caption's gradient, purple, the desktop.
    static const QColor colours[] = {
        QColor(255, 0, 0), QColor(0, 0, 255),   QColor(255, 255, 0),   QColor(0, 255, 0),   QColor(0, 255, 255),
        QColor(0, 128, 0), QColor(255, 0, 255), QColor(166, 202, 240), QColor(128, 0, 128), QColor(58, 110, 165)};
    return colours[qBound(0, position, 9)];
}

namespace {

using queries::Criterion;

// Names of boxes, controls and columns are ASCII and read as Latin-1; captions and list tables
// hold Chinese text and are read as UTF-8.
Criterion condition(const char* box, const char* caption, const char* control, const char* column,
                    const char* listTable = "", const char* listColumn = "") {
    Criterion c;
    c.box = QLatin1String(box);
    c.caption = QString::fromUtf8(caption);
    c.control = QLatin1String(control);
    c.column = QLatin1String(column);
    c.listTable = QString::fromUtf8(listTable);
    c.listColumn = QLatin1String(listColumn);
    return c;
}
// Only this criterion is marked Period; the others keep the default kind.
Criterion period() {
    Criterion c = condition("CheckBox5", "录单日期", "DateTimePicker1", "rdrq");
    c.kind = Criterion::Period;
    return c;
}
Criterion goods() {
    return condition("CheckBox1", "货品编码", "Edit1", "bm");
}
Criterion warehouse(const char* box, const char* caption, const char* control, const char* column) {
    return condition(box, caption, control, column, "仓库信息表", "ckmc");
}
Criterion handler() {
    return condition("CheckBox4", "经手人", "ComboBox4", "jsr", "员工信息表", "ygmc");
}
Grouping grouping(const char* item, const char* column, const char* disables) {
    return {QString::fromUtf8(item), QLatin1String(column), QLatin1String(disables)};
}

ChartMember head(const char* className, const char* rightKey, const char* title, const char* table) {
    ChartMember m;
    m.className = QLatin1String(className);
    m.rightKey = QLatin1String(rightKey);
    m.title = QString::fromUtf8(title);
    m.table = QString::fromUtf8(table);
    return m;
}

// ck is copied from rk and then edited by index (grouping 1, conditions 2 and 5). Reordering rk's
// lists would change which entries ck renames.
QList<ChartMember> buildMembers() {
    ChartMember rk = head("Tform_rkfx", "N55", "入库图形分析", "入库信息详表");
    rk.groupings = {grouping("仓库名称", "ckmc", "CheckBox3"), grouping("发货单位", "dwjc", "CheckBox2"),
                    grouping("经手人", "jsr", "CheckBox4")};
    rk.conditions = {period(),
                     goods(),
                     condition("CheckBox2", "发货单位", "ComboBox2", "dwjc", "往来单位信息表", "dwjc"),
                     warehouse("CheckBox3", "仓库名称", "ComboBox3", "ckmc"),
                     handler(),
                     condition("CheckBox10", "单据类型", "ComboBox5", "djlx", "入库单据类型表", "rkdj")};
    rk.busyOverBoxes = true;

    ChartMember ck = head("Tform_ckfx", "N56", "出库图形分析", "出库信息详表");
    ck.groupings = rk.groupings;
    ck.conditions = rk.conditions;
    ck.busyOverBoxes = true;
    ck.groupings[1].item = QStringLiteral("收货单位");
    ck.conditions[2].caption = QStringLiteral("收货单位");
    ck.conditions[5].listTable = QStringLiteral("出库单据类型表");
    ck.conditions[5].listColumn = QStringLiteral("ckdj");

    ChartMember tk = head("Tform_tkfx", "N58", "调库图形分析", "调库信息详表");
    tk.groupings = {grouping("出货仓库", "chck", "CheckBox2"), grouping("收货仓库", "shck", "CheckBox3"),
                    grouping("经手人", "jsr", "CheckBox4")};
    tk.conditions = {period(), goods(), warehouse("CheckBox2", "出货仓库", "ComboBox2", "chck"),
                     warehouse("CheckBox3", "收货仓库", "ComboBox3", "shck"), handler()};
    tk.busyOverBoxes = true;

    ChartMember sh = head("Tform_shfx", "N57", "损耗图形分析", "损耗信息详表");
    sh.groupings = {grouping("损耗仓库", "ckmc", "CheckBox2"), grouping("经手人", "jsr", "CheckBox4")};
    sh.conditions = {period(), goods(), warehouse("CheckBox2", "出货仓库", "ComboBox2", "ckmc"), handler()};

    ChartMember kc = head("Tform_kcfx", "N61", "库存图形分析", "库存信息表");
    kc.groupings = {grouping("仓库名称", "ckmc", "")};
    kc.conditions = {goods()};
    // kc passes hasState = false to criteriaCondition.
    kc.hasState = false;
    return {rk, ck, tk, sh, kc};
}

} // namespace

// Built on the first call. References, and the pointers from chartMember, stay valid for the rest
// of the program.
const QList<ChartMember>& chartMembers() {
    static const QList<ChartMember> m = buildMembers();
    return m;
}

// Linear search by class name; returns null for an unknown name.
const ChartMember* chartMember(const QString& className) {
    for (const ChartMember& m : chartMembers())
        if (m.className == className)
            return &m;
    return nullptr;
}

const QList<Criterion>& overallConditions() {
    static const QList<Criterion> c{period(), goods()};
    return c;
}

// Matches the displayed item text exactly. Returns an empty string when nothing matches, which
// draw treats as nothing to draw.
QString ChartAnalysis::columnOf(const ChartMember& member, const QString& text) {
    for (const Grouping& g : member.groupings)
        if (g.item == text)
            return g.column;
    return {};
}

// The column and table are spliced into the SQL text, so only a column listed in the member's
// groupings is accepted; any other throws sql::Error. For example, "ckmc" for rk runs SELECT ckmc
// FROM 入库信息详表 GROUP BY ckmc ORDER BY ckmc.
QStringList ChartAnalysis::candidates(const ChartMember& member, const QString& column) const {
    // The column comes from the member's own map, never from typed text.
    bool known = false;
    for (const Grouping& g : member.groupings)
        known = known || g.column == column;
    if (!known)
        throw sql::Error(QStringLiteral("no grouping column: ") + column);
    QSqlQuery q =
        sql::exec(m_db, QStringLiteral("SELECT %1 FROM %2 GROUP BY %1 ORDER BY %1").arg(column, member.table));
    QStringList out;
    while (q.next())
        out << q.value(0).toString();
    return out;
}

ChartAnalysis::Sums ChartAnalysis::sumsWhere(const QString& table, const queries::Bound& where) const {
    const queries::Totals t = queries::countWithSums(m_db, table, {QStringLiteral("sl"), QStringLiteral("je")}, where);
    return {t.sums.value(QStringLiteral("sl")).value(), t.sums.value(QStringLiteral("je")).value()};
}

ChartAnalysis::Sums ChartAnalysis::sums(const ChartMember& member, const QString& column, const QString& value,
                                        const queries::CriteriaValues& conditions) const {
    // The criteria text is appended right after the grouping test, and its values follow the
    // grouping value, so the placeholders bind in order.
    const queries::Bound c = queries::criteriaCondition(member.conditions, conditions, true, member.hasState);
    queries::Bound where{QStringLiteral(" WHERE ") + column + QStringLiteral("=?") + c.text, {value}};
    where.values += c.values;
    return sumsWhere(member.table, where);
}

namespace {
void addPoint(ChartModel& model, Kind kind, bool amount, bool quantity, const QString& label,
              const ChartAnalysis::Sums& s, const QColor& colour) {
    if (amount)
        model.amounts(kind) << ChartPoint{s.amount, label + QStringLiteral("(金额)'"), colour};
    if (quantity)
        model.quantities(kind) << ChartPoint{s.quantity, label + QStringLiteral("(数量)'"), colour};
}
} // namespace

// Adds points for values 0 to selected, one query each, using colours 0, 1, 2 and onwards. For
// example, selected = 2 with five values gives three points of each kind asked for. A negative
// selection or an empty column adds nothing.
void ChartAnalysis::draw(const ChartMember& member, const QString& column, const QStringList& values, int selected,
                         const queries::CriteriaValues& conditions, Kind kind, bool amount, bool quantity,
                         ChartModel& model) const {
    if (selected < 0 || column.isEmpty())
        return;
    for (int k = 0; k <= selected && k < values.size(); ++k)
        addPoint(model, kind, amount, quantity, values.at(k), sums(member, column, values.at(k), conditions),
                 pointColour(k));
}

void ChartAnalysis::drawOverall(const queries::CriteriaValues& conditions, Kind kind, bool amount, bool quantity,
                                ChartModel& model) const {
    // Parallel arrays: table i is labelled names[i] and drawn in colour i + 1. Colour 0 is kept
    // for the stock point.
    static const char* const tables[] = {"入库信息详表", "出库信息详表", "调库信息详表", "损耗信息详表"};
    static const char* const names[] = {"入库统计", "出库统计", "调库统计", "损耗统计"};
    const queries::Bound c = queries::criteriaCondition(overallConditions(), conditions, true, true);
    // Rows with a negative sl are left out of every sum.
    const queries::Bound where{QStringLiteral(" WHERE sl>=0") + c.text, c.values};
    for (int i = 0; i < 4; ++i) {
        const Sums s = sumsWhere(QString::fromUtf8(tables[i]), where);
        const QString name = QString::fromUtf8(names[i]);
        if (amount)
            model.amounts(kind) << ChartPoint{s.amount, name + QStringLiteral("(金额)"), pointColour(i + 1)};
        if (quantity)
            model.quantities(kind) << ChartPoint{s.quantity, name + QStringLiteral("(数量)"), pointColour(i + 1)};
    }
    // The stock has no date and no state: the goods code alone narrows it.
    queries::CriteriaValues goodsOnly = conditions;
    // Removing CheckBox5 drops the date criterion, and false drops the state test, so only the
    // goods code applies to the stock table.
    goodsOnly.ticked.remove(QStringLiteral("CheckBox5"));
    const queries::Bound g = queries::criteriaCondition(overallConditions(), goodsOnly, true, false);
    const Sums s = sumsWhere(QStringLiteral("库存信息表"), {QStringLiteral(" WHERE sl>=0") + g.text, g.values});
    if (amount)
        model.amounts(kind) << ChartPoint{s.amount, QStringLiteral("库存统计(金额)"), pointColour(0)};
    if (quantity)
        model.quantities(kind) << ChartPoint{s.quantity, QStringLiteral("库存统计(数量)"), pointColour(0)};
}

} // namespace charts
