#pragma once
#include <QSqlDatabase>
#include <QString>
#include <QVariant>

class Tform_data;

// Suppliers and customers share 往来单位信息表; `bs` tells them apart ("GYS" / "KH" when written).
enum class PartnerKind { Supplier, Customer };

// The fields of a partner as the dialog holds them; an empty text means "not filled".
struct PartnerFields {
    QString dwjc; // 简称
    QString qc;   // 全称
    QString nsr;  // 联系人
    QString sj;   // 手机
    QString tel;  // 电话
    QString fax;  // 传真
    QString yb;   // 邮编
    QString dz;   // 地址
    QString khyh; // 开户银行
    QString yhzh; // 银行帐号
    QString rsh;  // 纳税号
    QString email;
    QString www;
    QString bz; // 备注
};

// The running number and code the dialog shows; both are always written (a null number stays NULL).
struct PartnerCode {
    QVariant bh;
    QString dwbh;
};

// The rules of the partner table: numbering per kind, add, change with the rename cascade, delete.
class PartnerService {
public:
    enum class AddResult { Added, EmptyName, Duplicate };
    enum class ModifyResult { Modified, EmptyName, NameTaken };

    explicit PartnerService(const QSqlDatabase& db) : m_db(db) {}

    // "GYS" / "KH": the kind as written and the code prefix.
    static QString prefix(PartnerKind kind);
    // "gys" / "kh": the kind as the lists select it.
    static QString listKind(PartnerKind kind);

    // The next running number of the kind and its code (GYS0001, KH0012, GYS1000 ...).
    PartnerCode next(PartnerKind kind) const;

    // Appends the partner of that kind with its filled fields; a short name the kind holds (in any letter case) is
    // refused. Throws sql::Error.
    AddResult add(PartnerKind kind, const PartnerCode& code, const PartnerFields& fields);
    // Writes the filled fields into the partner of the kind named `oldName` and carries the short name into the
    // documents, all in one transaction. Any row of the kind found under the new name (letter case ignored) is a
    // conflict unless the new name equals `oldName` exactly. Throws sql::Error (nothing written).
    ModifyResult modify(PartnerKind kind, const QString& oldName, const PartnerCode& code, const PartnerFields& fields);
    // Deletes the partner of the kind `bs` ("GYS", "KH") named `name`; documents keep their copies.
    void remove(const QString& bs, const QString& name);

    // The list's statements: the kind as shown by the list (and after 刷新 ordered by number), every partner (the
    // goods-in and goods-out pickers).
    static QString kindStatement(bool ordered);
    static void showKind(Tform_data* data, PartnerKind kind, bool ordered);
    static void showAll(Tform_data* data);

private:
    bool nameTaken(PartnerKind kind, const QString& name) const;
    QSqlDatabase m_db;
};
