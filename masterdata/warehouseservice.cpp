#include "warehouseservice.h"

#include "cascades.h"
#include "codes.h"

#include "shell/datamodule.h"

#include "common/sql.h"
#include "common/stocksteps.h"

namespace {
const QString table = QStringLiteral("仓库信息表");

QVariantMap columns(const WarehouseFields& f) {
    return {{"ckmc", f.ckmc}, {"ckwz", f.ckwz}, {"ckdz", f.ckdz}, {"bz", f.bz}};
}
} // namespace

bool WarehouseService::exists(const QString& name) const {
    return sql::scalar(m_db, QStringLiteral("select 1 from 仓库信息表 where ckmc=? limit 1"), {name}).isValid();
}

WarehouseService::AddResult WarehouseService::add(const WarehouseFields& fields) {
    if (fields.ckmc.isEmpty())
        return AddResult::EmptyName;
    if (exists(fields.ckmc))
        return AddResult::Duplicate;
    records::addFilled(m_db, table, columns(fields));
    return AddResult::Added;
}

WarehouseService::ModifyResult WarehouseService::modify(const QString& oldName, const WarehouseFields& fields) {
    if (fields.ckmc.isEmpty())
        return ModifyResult::EmptyName;
    sql::Transaction tx(m_db);
    // A save or posting under way ends first; one after this finds the old name gone.
    stock::lockForPosting(m_db);
    // Another warehouse holding the new name would merge two warehouses' stock rows under one name.
    const QVariant taken = sql::scalar(
        m_db, QStringLiteral("select 1 from 仓库信息表 where ckmc=? and not (ckmc=?) limit 1"), {fields.ckmc, oldName});
    if (taken.isValid())
        return ModifyResult::NameTaken;
    records::modifyFilled(m_db, table, columns(fields), {{"ckmc", oldName}});
    cascades::warehouseRenamed(m_db, oldName, fields.ckmc);
    tx.commit();
    return ModifyResult::Modified;
}

void WarehouseService::remove(const QString& name, bool withStockRows) {
    sql::Transaction tx(m_db);
    stock::lockForPosting(m_db); // no save writes under the name while it goes
    if (withStockRows)
        sql::run(m_db, QStringLiteral("delete from 库存信息表 where ckmc=?"), {name});
    sql::run(m_db, QStringLiteral("delete from 仓库信息表 where ckmc=?"), {name});
    tx.commit();
}

QString WarehouseService::refreshStatement() {
    return QStringLiteral("select * from 仓库信息表 order by ckwz");
}

void WarehouseService::refresh(Tform_data* data) {
    data->reopen(QStringLiteral("ADOck"), refreshStatement());
}
