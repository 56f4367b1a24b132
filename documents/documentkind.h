#pragma once
#include <QList>
#include <QString>

// The eight kinds of stock document and everything the save, the posting and the numbering need to know of them.
namespace documents {

enum class Kind { GoodsIn, GoodsOut, Transfer, Loss, LendOut, ReturnLent, ReturnIn, ReturnOut };

enum class StockStep { Receipt, Issue, ReturnedReceipt, Removal, Transfer };
enum class LentStep { None, Lend, GiveBack };
// Which partner list the main window ticks when the audit centre opens a document of the kind for a change.
enum class PartnerList { Unchanged, Suppliers, Customers };

struct DocumentKind {
    Kind kind;
    QString djmc;        // "入库单据" ...
    QString headerTable; // "入库信息表"
    QString lineTable;   // "入库信息详表"
    QString prefix;      // "RKD-"
    bool serialPerDay;   // serial counted over the headers of the day, else over all headers
    bool transfer;       // source chck and target shck instead of ckmc
    bool hasPartner;     // dwjc in header and lines
    QString priceColumn; // jhdj or chdj
    QString remarkColumn;
    bool linesCarryState; // lines have shbz and are marked when posted
    bool linesCarryType;  // lines have djlx
    bool headerHasType;   // header has djlx
    QString fixedType;    // djlx written by the window ("货品调库", "货品损耗"), empty when chosen by the user
    bool linesCarryOperator; // lines carry czy
    bool hasGhbz;            // lend-out lines: ghbz "未归还"
    StockStep step;
    LentStep lent;
    QString checkEnding;  // ending of the stock-refusal texts; empty: no stock check
    bool directMasked;    // direct posting and the lines' je in the amount format; else as typed
    bool fixesEmptyCodes; // "update 货品信息表 set bm='000000' where bm=''" after deleting lines
    bool orderedLines;    // line table has the auto-numbered bh
    bool canUnaudit;
    // The audit centre's dispatch: its list choice, the void notice, the window and caption of 修改, and the item
    // of the un-audit type box (empty: the kind cannot be un-audited).
    QString auditRadio;
    QString voidNotice;
    QString modifyWindow;
    QString modifyCaption;
    PartnerList partnerList = PartnerList::Unchanged;
    QString unauditName;
};

const QList<DocumentKind>& kinds();
const DocumentKind& kind(Kind k);
// The kind of a queue row's djmc; nullptr for an unknown text.
const DocumentKind* kindByName(const QString& djmc);
// The kind of an un-audit type ("入库单" ...); nullptr for any other text.
const DocumentKind* kindByUnauditName(const QString& name);

} // namespace documents
