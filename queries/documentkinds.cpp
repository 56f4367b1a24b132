/*
 * Describes the five document query kinds as data. Small builders turn field names and titles into
 * grid columns, criteria, sort entries and find entries. Four factory functions then assemble one
 * HeaderQuery per kind, with goods in and goods out sharing one function. Each LineQuery is
 * derived from its kind's HeaderQuery through lineBase, which copies the window, table, key and
 * right names across so the two windows point at each other. headerQuery and lineQuery build all
 * five once, into static lists indexed by the Member value, so list order must follow the enum.
 */
#include "documentkinds.h"

namespace queries {

namespace {

using K = ColumnKind;

// Field names are read as Latin-1 and titles as UTF-8, since only titles carry Chinese text; every
// other column builder ends up here, not centred unless asked.
GridColumn col(const char* field, const char* title, int width, K kind = K::Text, bool centred = false) {
    GridColumn c;
    c.field = QLatin1String(field);
    c.title = QString::fromUtf8(title);
    c.width = width;
    c.kind = kind;
    c.centred = centred;
    return c;
}
GridColumn text(const char* field, const char* title, int width = 70) {
    return col(field, title, width);
}
// Every document number column shares this title and the width of 118, with the sample text set
// alongside.
GridColumn numberColumn(const char* field) {
    GridColumn c = text(field, "单据编号", 118);
    c.sample = QStringLiteral("RKD-0000-00-00-00000");
    return c;
}
// Amount and quantity columns differ from plain text only in kind, with default widths of 70 and
// 55.
GridColumn amount(const char* field, const char* title, int width = 70) {
    return col(field, title, width, K::Amount);
}
GridColumn quantity(const char* field, const char* title, int width = 55) {
    return col(field, title, width, K::Quantity);
}

// Builds a criterion from its check box, caption, input control and filtered column; callers
// change kind, list source and flags afterwards.
Criterion typed(const char* box, const char* caption, const char* control, const char* column) {
    Criterion c;
    c.box = QLatin1String(box);
    c.caption = QString::fromUtf8(caption);
    c.control = QLatin1String(control);
    c.column = QLatin1String(column);
    return c;
}
// Every period criterion uses the same CheckBox5 and DateTimePicker1 pair, and each kind's
// criteria list holds exactly one period.
Criterion period(const char* caption, const char* column) {
    Criterion c = typed("CheckBox5", caption, "DateTimePicker1", column);
    c.kind = Criterion::Period;
    return c;
}
// A listed criterion offers the values of `listColumn` in `table` as its choices.
Criterion listed(const char* box, const char* caption, const char* control, const char* column, const char* table,
                 const char* listColumn) {
    Criterion c = typed(box, caption, control, column);
    c.listTable = QString::fromUtf8(table);
    c.listColumn = QLatin1String(listColumn);
    return c;
}
// The goods code filters document lines rather than headers and does not count towards the query;
// loss passes false for `hint`, the other kinds pass true.
Criterion goodsCode(bool hint) {
    Criterion c = typed("CheckBox7", "货品编码", "Edit3", "bm");
    c.countsForQuery = false;
    c.linesOnly = true;
    c.hint = hint;
    return c;
}
Criterion number(const char* column) {
    return typed("CheckBox1", "单据编号", "Edit1", column);
}
// The handler criterion uses the same box, control and employee list in every kind that has one.
Criterion handler() {
    return listed("CheckBox3", "经手人", "ComboBox2", "jsr", "员工信息表", "ygmc");
}
Criterion warehouse(const char* box, const char* caption, const char* control, const char* column) {
    return listed(box, caption, control, column, "仓库信息表", "ckmc");
}

PrintJob printJob(const QString& report, const QString& key, const QString& action) {
    PrintJob j;
    j.report = report;
    j.stagingKey = key;
    j.stagingAction = action;
    return j;
}

SortEntry sortBy(const char* caption, const char* column) {
    return {QString::fromUtf8(caption), QLatin1String(column)};
}
FindField findBy(const char* caption, const char* column) {
    return {QString::fromUtf8(caption), QLatin1String(column)};
}

// Status templates: "{n}" takes the count and "{column}" that column's sum. The two-blank line
// variant differs only by the extra space before 合计总金额.
const QString headerStatus = QStringLiteral("{n}条记录,合计总金额{hjje}元");
const QString stocktakeStatus = QStringLiteral("{n}条记录,合计:帐面金额{je}元, 实际金额{sjje}元,损溢金额{syje}元");
const QString lineStatus = QStringLiteral("{n}条记录,合计总数量{sl}, 合计总金额{je}元");
const QString lineStatusTwoBlanks = QStringLiteral("{n}条记录,合计总数量{sl},  合计总金额{je}元");
const QString lineRefreshStatus = QStringLiteral("{n}条记录,合计总金额{je}元");

// For "rkcx" this gives report "rerkcx", staging key "rkcx" and action "ActrkcxExecute".
PrintJob headerPrint(const QString& shortName) {
    return printJob(QStringLiteral("re") + shortName, shortName,
                    QStringLiteral("Act") + shortName + QStringLiteral("Execute"));
}

// What goods in, goods out, transfer and loss share; `word` names the kind: 入库, 出库, 调库, 损耗.
HeaderQuery documentHeader(Member m, const char* shortName, const char* right, const char* word, const char* entry,
                           const char* dataset) {
    // Trace for goods in: 入库 with "rkcx" gives tables 入库信息表 and 入库信息详表, class Tform_rkcx, line
    // window Tform_rkcx_qb, and captions 入库单查询修改 and 入库单查询详细. Columns, criteria and sort are left
    // to the caller.
    const QString w = QString::fromUtf8(word);
    HeaderQuery h;
    h.member = m;
    h.shortName = QLatin1String(shortName);
    h.className = QStringLiteral("Tform_") + h.shortName;
    h.rightKey = QLatin1String(right);
    h.table = w + QStringLiteral("信息表");
    h.lineTable = w + QStringLiteral("信息详表");
    h.key = "djbh";
    h.dateColumn = "rdrq";
    h.dataset = QLatin1String(dataset);
    h.sums = {"hjje"};
    h.status = headerStatus;
    h.totalControls = {"Edit2"};
    h.entryWindow = QLatin1String(entry);
    h.editCaption = w + QStringLiteral("单查询修改");
    h.viewCaption = w + QStringLiteral("单查询详细");
    h.viewButton = "ToolButton9";
    h.lineWindow = h.className + QStringLiteral("_qb");
    h.lineCaption = h.viewCaption;
    h.print = headerPrint(h.shortName);
    return h;
}

// Number and date always lead, and quantity, amount and the 600-wide summary always close, with
// the kind's party columns in between.
QList<GridColumn> headerColumns(const QList<GridColumn>& parties) {
    return QList<GridColumn>{numberColumn("djbh"), col("rdrq", "录单日期", 63, K::Date, true)} + parties +
           QList<GridColumn>{quantity("hjsl", "合计数量"), amount("hjje", "合计金额"), text("zy", "摘要", 600)};
}

// Same shape as the columns: goods in, goods out and transfer end up with seven entries, loss with
// six.
QList<SortEntry> headerSort(const QList<SortEntry>& parties) {
    return QList<SortEntry>{sortBy("单据编号", "djbh"), sortBy("录单日期", "rdrq")} + parties +
           QList<SortEntry>{sortBy("合计数量", "hjsl"), sortBy("合计金额", "hjje")};
}

// Goods in and goods out differ only in names.
HeaderQuery inOrOut(bool in) {
    // Each title is reused for the column, the criterion caption and the sort caption, so the
    // three stay alike.
    const char* partner = in ? "发货单位" : "收货单位";
    const char* store = in ? "收货仓库" : "出货仓库";
    HeaderQuery h = in ? documentHeader(Member::GoodsIn, "rkcx", "N41", "入库", "Tform_hprk", "ADOrkcx")
                       : documentHeader(Member::GoodsOut, "ckcx", "N42", "出库", "Tform_hpck", "ADOckcx");
    h.columns = headerColumns({text("dwjc", partner, 100), text("jsr", "经手人", 50), text("ckmc", store, 90)});
    // Criteria follow the order of the condition pieces; only the document type list differs, read
    // from 入库单据类型表.rkdj or 出库单据类型表.ckdj.
    h.criteria = {period("录单日期", "rdrq"),
                  number("djbh"),
                  listed("CheckBox2", partner, "ComboBox1", "dwjc", "往来单位信息表", "dwjc"),
                  handler(),
                  warehouse("CheckBox4", store, "ComboBox3", "ckmc"),
                  in ? listed("CheckBox6", "单据类型", "ComboBox5", "djlx", "入库单据类型表", "rkdj")
                     : listed("CheckBox6", "单据类型", "ComboBox5", "djlx", "出库单据类型表", "ckdj"),
                  goodsCode(true)};
    h.sort = headerSort({sortBy(partner, "dwjc"), sortBy("经手人", "jsr"), sortBy(store, "ckmc")});
    // Only goods in runs the query on each change of the sort text; goods out keeps the false
    // default.
    h.sortChangeRuns = in;
    return h;
}

HeaderQuery transfer() {
    HeaderQuery h = documentHeader(Member::Transfer, "tkcx", "N44", "调库", "Tform_hptk", "ADOtkcx");
    h.columns = headerColumns({text("chck", "出货仓库", 100), text("jsr", "经手人", 50), text("shck", "收货仓库", 90)});
    h.criteria = {period("录单日期", "rdrq"),
                  number("djbh"),
                  warehouse("CheckBox2", "出货仓库", "ComboBox1", "chck"),
                  handler(),
                  warehouse("CheckBox4", "收货仓库", "ComboBox3", "shck"),
                  goodsCode(true)};
    h.sort = headerSort({sortBy("出货仓库", "chck"), sortBy("经手人", "jsr"), sortBy("收货仓库", "shck")});
    return h;
}

HeaderQuery loss() {
    HeaderQuery h = documentHeader(Member::Loss, "shcx", "N102", "损耗", "Tform_hpsh", "ADOshcx");
    h.columns = headerColumns({text("jsr", "经手人", 50), text("ckmc", "损耗仓库", 90)});
    // Loss has no partner criterion, and its goods code criterion is the only one built with
    // `hint` false.
    h.criteria = {period("录单日期", "rdrq"), number("djbh"), handler(),
                  warehouse("CheckBox4", "损耗仓库", "ComboBox3", "ckmc"), goodsCode(false)};
    h.sort = headerSort({sortBy("经手人", "jsr"), sortBy("损耗仓库", "ckmc")});
    return h;
}

HeaderQuery stocktake() {
    // Stocktake is filled in field by field because its key, date column, three sums and status
    // all differ from what documentHeader sets; editCaption stays empty, so there is no 修改 entry.
    HeaderQuery h;
    h.member = Member::Stocktake;
    h.className = "Tform_pdcx";
    h.shortName = "pdcx";
    h.rightKey = "N107";
    h.table = "盘点信息表";
    h.lineTable = "盘点信息详表";
    h.key = "pdhm";
    h.dateColumn = "pdrq";
    h.dataset = "ADOpdcx";
    h.columns = {numberColumn("pdhm"),       col("pdrq", "盘点日期", 63, K::Date, true),
                 amount("je", "帐面金额"),   amount("sjje", "实际金额"),
                 amount("syje", "损溢金额"), text("zzy", "操作员", 60)};
    // Like the goods code, this warehouse filter applies only to lines and does not count towards
    // the query.
    Criterion store = warehouse("CheckBox2", "仓库名称", "ComboBox1", "ckmc");
    store.countsForQuery = false;
    store.linesOnly = true;
    store.hint = true;
    h.criteria = {period("盘点日期", "pdrq"), number("pdhm"), store, goodsCode(true)};
    h.hasAudit = false;
    // The two default entries pad the list to seven, the same count headerSort gives goods in,
    // goods out and transfer.
    h.sort = {sortBy("单据编号", "pdhm"),
              sortBy("盘点日期", "pdrq"),
              sortBy("帐面金额", "je"),
              sortBy("实计金额", "sjje"),
              sortBy("损溢金额", "syje"),
              {},
              {}};
    h.sums = {"je", "sjje", "syje"};
    h.status = stocktakeStatus;
    // One hidden label per sum, in the order of `sums`.
    h.totalControls = {"Label5", "Label6", "Label7"};
    h.entryWindow = "Tform_pddj";
    h.viewCaption = "盘点单查询详细";
    h.viewButton = "ToolButton2";
    // Deletion checks no audit state and removes no queue row; opening the print menu runs the
    // criteria query first.
    h.checkState = false;
    h.deleteQueue = false;
    h.printMenuRuns = true;
    h.lineWindow = "Tform_pdcx_qb";
    h.lineCaption = h.viewCaption;
    h.print = headerPrint(h.shortName);
    return h;
}

// Only the unit price field varies between kinds; quantity and amount fields are always "sl" and
// "je".
QList<GridColumn> goodsColumns(const char* price) {
    return {text("bm", "货品编码", 80), text("jm", "货品简名", 80), text("xh", "型号", 50),      text("gg", "规格", 50),
            text("dw", "单位", 30),     quantity("sl", "数量", 50), quantity(price, "单价", 60), amount("je", "金额")};
}

QList<FindField> goodsFinds() {
    return {findBy("货品编码", "bm"), findBy("货品简名", "jm"), findBy("型号", "xh"), findBy("规格", "gg"),
            findBy("单位", "dw")};
}

// Defaults shared by all line windows: sums of "je" and "sl", a refresh summing only "je", and a
// line delete lowering header hjsl by sl and hjje by je. The print menu is PopupMenurkcx_qb unless
// overridden.
LineQuery lineBase(const HeaderQuery& h, const char* dataset, const char* findCaption, const char* report,
                   const char* key, const char* action) {
    LineQuery l;
    l.member = h.member;
    l.className = h.lineWindow;
    l.headerWindow = h.className;
    l.caption = h.lineCaption;
    l.rightKey = h.rightKey;
    l.table = h.lineTable;
    l.headerTable = h.table;
    l.key = h.key;
    l.dataset = dataset;
    l.findCaption = QString::fromUtf8(findCaption);
    l.sums = {"je", "sl"};
    l.criteriaStatus = lineStatus;
    l.findStatus = lineStatus;
    l.refreshSums = {"je"};
    l.refreshStatus = lineRefreshStatus;
    l.headerTotals = {{"hjsl", "sl"}, {"hjje", "je"}};
    l.printMenu = "PopupMenurkcx_qb";
    l.print = printJob(report, key, action);
    return l;
}

LineQuery inOrOutLines(bool in) {
    // Calling headerQuery here builds the header list before the line list finishes; the reference
    // stays valid because that list is static.
    const HeaderQuery& h = headerQuery(in ? Member::GoodsIn : Member::GoodsOut);
    LineQuery l = in ? lineBase(h, "ADOhprk", "入库信息详细查询", "rehprk1", "hprk", "Acthprk1Execute")
                     : lineBase(h, "ADOhpck", "出库信息详细查询", "rehpck1", "hpck", "Acthpck1Execute");
    const char* partner = in ? "发货单位" : "收货单位";
    const char* store = in ? "收货仓库" : "出货仓库";
    l.columns = {numberColumn("djbh"),      col("rdrq", "录单日期", 70, K::Date),
                 text("dwjc", partner, 80), text("jsr", "经手人", 50),
                 text("ckmc", store, 70),   text("zy", "摘要", 80)};
    // Goods in prices by "jhdj" and goods out by "chdj".
    l.columns += goodsColumns(in ? "jhdj" : "chdj");
    l.columns +=
        {text("hw", "货位", 50), text("rkbz", "备注", 250), text("shbz", "审核状态", 60), text("djlx", "单据类型", 60)};
    l.find = {findBy("单据编号", "djbh"), findBy(partner, "dwjc"), findBy("经手人", "jsr"), findBy(store, "ckmc")};
    l.find += goodsFinds();
    l.find += {findBy("审核状态", "shbz"), findBy("单据类型", "djlx")};
    // Goods out shows the two-blank status after a criteria query, while its find status keeps
    // lineStatus.
    if (!in)
        l.criteriaStatus = lineStatusTwoBlanks;
    l.remarkColumn = "rkbz";
    return l;
}

LineQuery transferLines() {
    LineQuery l =
        lineBase(headerQuery(Member::Transfer), "ADOhptk", "调库信息详细查询", "rehptk1", "hptk", "Acthptk1Execute");
    l.columns = {numberColumn("djbh"),      col("rdrq", "录单日期", 70, K::Date), text("chck", "出货仓库", 70),
                 text("jsr", "经手人", 50), text("shck", "收货仓库", 70),         text("zy", "摘要", 80)};
    l.columns += goodsColumns("jhdj");
    l.columns += {text("hw", "货位", 50), text("tkbz", "备注", 250), text("shbz", "审核状态", 60)};
    l.find = {findBy("单据编号", "djbh"), findBy("出货仓库", "chck"), findBy("经手人", "jsr"),
              findBy("收货仓库", "shck")};
    l.find += goodsFinds();
    l.find += {findBy("审核状态", "shbz")};
    // Transfer uses the two-blank status for finds only, the reverse of goods out.
    l.findStatus = lineStatusTwoBlanks;
    l.remarkColumn = "tkbz";
    return l;
}

LineQuery lossLines() {
    LineQuery l =
        lineBase(headerQuery(Member::Loss), "ADOhpsh", "损耗信息详细查询", "rehpsh1", "hpsh", "Acthpsh1Execute");
    l.columns = {numberColumn("djbh"), col("rdrq", "录单日期", 70, K::Date), text("jsr", "经手人", 50),
                 text("ckmc", "损耗仓库", 70), text("zy", "摘要", 80)};
    l.columns += goodsColumns("jhdj");
    l.columns += {text("hw", "货位", 50), text("shbz1", "备注", 250), text("shbz", "审核状态", 60)};
    l.find = {findBy("单据编号", "djbh"), findBy("经手人", "jsr"), findBy("损耗仓库", "ckmc")};
    l.find += goodsFinds();
    l.find += {findBy("审核状态", "shbz")};
    // The remark lives in "shbz1", separate from the audit state column "shbz".
    l.remarkColumn = "shbz1";
    return l;
}

LineQuery stocktakeLines() {
    LineQuery l =
        lineBase(headerQuery(Member::Stocktake), "ADOhppd", "盘点信息详细查询", "rehppd1", "hppd", "Acthppd1Execute");
    // Stocktake lines carry book, actual and gain-or-loss values side by side, with the date last.
    l.columns = {numberColumn("pdhm"),
                 text("ckmc", "仓库名称", 70),
                 text("jm", "货品简名", 80),
                 text("bm", "货品编码", 80),
                 text("xh", "型号", 50),
                 text("gg", "规格", 50),
                 text("dw", "单位", 30),
                 quantity("sl", "帐面数量", 60),
                 quantity("pjdj", "帐面单价", 60),
                 amount("je", "帐面金额"),
                 quantity("sjsl", "实际数量", 60),
                 quantity("sjdj", "实际单价", 60),
                 amount("sjje", "实际金额"),
                 quantity("sysl", "损溢数量", 60),
                 amount("syje", "损溢金额"),
                 col("pdrq", "盘点日期", 70, K::Date)};
    l.find = {findBy("单据编号", "pdhm"), findBy("仓库名称", "ckmc")};
    l.find += goodsFinds();
    l.sums = {"je", "sjje", "syje"};
    l.criteriaStatus = stocktakeStatus;
    l.findStatus = stocktakeStatus;
    l.findEmptyStatus = QStringLiteral("0条记录,合计:帐面金额0元,实际金额0元,损溢金额0元。");
    l.refreshSums = l.sums;
    l.refreshStatus = stocktakeStatus;
    // The criteria query also writes the header window's hidden totals, and a line delete lowers
    // each of je, syje and sjje by the same-named line column. queueOnLast is false, matching the
    // header's deleteQueue.
    l.totalsInHeader = true;
    l.headerTotals = {{"je", "je"}, {"syje", "syje"}, {"sjje", "sjje"}};
    l.queueOnLast = false;
    l.printMenu = "PopupMenurkcx";
    return l;
}

} // namespace

const QList<Member>& members() {
    // The order matches the enum's values, which headerQuery and lineQuery use as list indices.
    static const QList<Member> m{Member::GoodsIn, Member::GoodsOut, Member::Transfer, Member::Loss, Member::Stocktake};
    return m;
}

const HeaderQuery& headerQuery(Member m) {
    // Built once on the first call; int(m) indexes the list, so its order must follow Member's
    // declaration.
    static const QList<HeaderQuery> all{inOrOut(true), inOrOut(false), transfer(), loss(), stocktake()};
    return all.at(int(m));
}

const LineQuery& lineQuery(Member m) {
    // Building this list calls headerQuery for each kind, so the header list is always built
    // first.
    static const QList<LineQuery> all{inOrOutLines(true), inOrOutLines(false), transferLines(), lossLines(),
                                      stocktakeLines()};
    return all.at(int(m));
}

} // namespace queries
