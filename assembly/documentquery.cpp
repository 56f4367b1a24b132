#include "documentquery.h"

#include "scmodelschema.h"

#include "common/dates.h"
#include "common/number.h"
#include "common/settings.h"
#include "common/sql.h"
#include "common/sqlitefile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace zelmar {
namespace {

QString plain(const QVariant& v) {
    return num::plainNumber(v);
}

} // namespace

DocumentQuery::DocumentQuery(const DocKind& kind, const QSqlDatabase& sc, const QString& set)
    : m_kind(kind), m_sc(sc), m_set(set) {}

DocumentQuery::Filter DocumentQuery::filterOf(const QueryCriteria* c) const {
    Filter f;
    f.values << m_set;
    if (!c)
        return f;
    if (c->byDate) {
        f.condition += QStringLiteral(" AND zzrq >= ? AND zzrq <= ?");
        f.values << dates::shortDate(c->from) << dates::shortDate(c->to);
    }
    if (c->byNumber && !c->number.isEmpty()) {
        f.condition += QStringLiteral(" AND zzbh = ?");
        f.values << c->number;
    }
    if (c->byOutbound && !c->outbound.isEmpty()) {
        f.condition += QStringLiteral(" AND chck = ?");
        f.values << c->outbound;
    }
    if (c->byInbound && !c->inbound.isEmpty()) {
        f.condition += QStringLiteral(" AND shck = ?");
        f.values << c->inbound;
    }
    return f;
}

QString DocumentQuery::totals(const QueryCriteria* c) const {
    const Filter f = filterOf(c);
    const QList<QSqlRecord> sums =
        sql::rows(m_sc,
                  QStringLiteral("SELECT count(*), sum(zzsl), sum(zzje), sum(syje) FROM %1 WHERE ztmc = ?%2")
                      .arg(m_kind.header, f.condition),
                  f.values);
    const QSqlRecord& s = sums.first();
    const QString& v = m_kind.verb;
    if (c)
        return plain(s.value(0)) + QStringLiteral("条记录,") + QStringLiteral(",合计总") + v + QStringLiteral("数") +
               plain(s.value(1)) + QStringLiteral("合计总") + v + QStringLiteral("金额") + plain(s.value(2)) +
               QStringLiteral("元,合计总溢金额") + plain(s.value(3)) + QStringLiteral("元");
    return plain(s.value(0)) + QStringLiteral("条记录,") + QStringLiteral("合计总") + v + QStringLiteral("数") +
           plain(s.value(1)) + QStringLiteral(",合计总") + v + QStringLiteral("金额") + plain(s.value(2)) +
           QStringLiteral("元,合计总损溢金额") + plain(s.value(3)) + QStringLiteral("元");
}

QSqlQuery DocumentQuery::listQuery(const QueryCriteria* c) const {
    const Filter f = filterOf(c);
    const QString statement =
        QStringLiteral("SELECT id, zzbh, zzrq, shck, chck, zzbm, zzjm, zzsl, zzdj, zzje, syje, zy "
                       "FROM %1 WHERE ztmc = ?%2 ORDER BY id")
            .arg(m_kind.header, f.condition);
    QSqlQuery q(m_sc);
    if (!q.prepare(statement))
        throw sql::Error(q.lastError(), statement);
    for (const QVariant& v : f.values)
        q.addBindValue(v);
    if (!q.exec())
        throw sql::Error(q.lastError(), statement);
    return q;
}

QueryRow DocumentQuery::rowOf(const QSqlRecord& r) {
    return QueryRow{r.value(0).toLongLong(), r.value(1).toString(),  r.value(2).toString(),   r.value(3).toString(),
                    r.value(4).toString(),   r.value(5).toString(),  r.value(6).toString(),   numberText(r.value(7)),
                    numberText(r.value(8)),  numberText(r.value(9)), numberText(r.value(10)), r.value(11).toString()};
}

QueryResult DocumentQuery::refresh() const {
    QueryResult out;
    out.totals = totals(nullptr);
    QSqlQuery q = listQuery(nullptr);
    while (q.next())
        out.rows << rowOf(q.record());
    return out;
}

QueryResult DocumentQuery::find(const QueryCriteria& c) const {
    QueryResult out;
    out.totals = totals(&c);
    QSqlQuery q = listQuery(&c);
    while (q.next())
        out.rows << rowOf(q.record());
    return out;
}

void DocumentQuery::remove(const QueryRow& row) {
    sql::Transaction tx(m_sc);
    sql::run(m_sc, QStringLiteral("DELETE FROM %1 WHERE ztmc = ? AND zzbh = ?").arg(m_kind.lines), {m_set, row.zzbh});
    sql::run(m_sc, QStringLiteral("DELETE FROM %1 WHERE id = ?").arg(m_kind.header), {row.id});
    tx.commit();
}

QList<TransferListRow> SetTransfer::listSets(const QSqlDatabase& system) {
    QList<TransferListRow> out;
    for (const QSqlRecord& r :
         sql::rows(system, QStringLiteral("SELECT ztbh, ztmc, bclj FROM 帐套信息表 ORDER BY seq")))
        out << TransferListRow{r.value(0).toString(), r.value(1).toString(), r.value(2).toString()};
    return out;
}

std::optional<QString> SetTransfer::refusal(const QString& from, const QString& to) {
    if (from == to)
        return QStringLiteral("转出帐套名称和转入帐套名称不可以相同！");
    if (from.isEmpty())
        return QStringLiteral("转出帐套名称不可以为空！");
    if (to.isEmpty())
        return QStringLiteral("转入帐套名称不可以为空！");
    return std::nullopt;
}

QStringList SetTransfer::movedTables() {
    return {"sc_model", "sc_pl", "sczzd", "sczzd_xx", "sccxd", "sccxd_xx"};
}

void SetTransfer::transfer(const QString& from, const QString& to) {
    if (const auto why = refusal(from, to))
        throw Failure(*why);
    sql::Transaction tx(m_sc);
    for (const QString& table : movedTables())
        sql::run(m_sc, QStringLiteral("UPDATE %1 SET ztmc = ? WHERE ztmc = ?").arg(table), {to, from});
    tx.commit();
}

std::optional<QString> gridRowsRefusal(const QString& typed) {
    const QString t = typed.trimmed();
    if (t.isEmpty())
        return QStringLiteral("配料单表格行数不可为空！");
    bool ok = false;
    const int n = t.toInt(&ok);
    static const QRegularExpression integer(QStringLiteral("^[+-]?[0-9]+$"));
    if (!ok || !integer.match(t).hasMatch())
        return QStringLiteral("配料单表格行数必须为整数！");
    if (n < 15)
        return QStringLiteral("配料单表格行数不得小于15！");
    return std::nullopt;
}

QString ModuleBackup::defaultFolder() {
    const QString configured = settings::value(QStringLiteral("zelmar/backup_folder"));
    return configured.isEmpty() ? QDir::homePath() + QStringLiteral("/资料备份") : configured;
}

QString ModuleBackup::targetPath(const QString& folder, const QString& name) {
    return folder + QLatin1Char('/') + name + QStringLiteral(".scBF");
}

std::optional<Message> ModuleBackup::check(const QString& folder, const QString& name) {
    if (name.isEmpty())
        return Message{Message::Notice, QStringLiteral("备份名称不能为空"), QStringLiteral("Edit2"), true};
    if (folder.isEmpty())
        return Message{Message::Notice, QStringLiteral("请选择备份数据要保存的路径"), QString(), true};
    if (!filecopy::isPlainFileName(name))
        return Message{Message::Notice, QStringLiteral("备份名称中不能含有路径分隔符或“..”！"), QStringLiteral("Edit2"),
                       true};
    if (QFileInfo::exists(targetPath(folder, name)))
        return Message{Message::Plain,
                       folder + QStringLiteral("路径下【") + name +
                           QStringLiteral("】备份数据已经存在，请更改保存路径或更改备份名称!"),
                       QString(), true};
    return std::nullopt;
}

void ModuleBackup::backup(const QString& folder, const QString& name, const filecopy::Progress& progress) {
    if (const auto refusal = check(folder, name))
        throw Failure(refusal->text);
    const QString target = targetPath(folder, name);
    if (!QDir().mkpath(folder))
        throw filecopy::Error(QStringLiteral("无法建立文件夹：") + folder);
    filecopy::PendingFile pending(folder);
    filecopy::copy(ScModelSchema::path(), pending.path(), progress);
    // The register keeps the latest backup in its first row; the row and the file's move into place are one
    // transaction, so a move that fails leaves the register as it was.
    const QList<QSqlRecord> before =
        sql::rows(m_sc, QStringLiteral("SELECT seq FROM sjbf ORDER BY seq LIMIT 1"));
    const QString today = dates::shortDate(dates::Clock::today());
    sql::Transaction tx(m_sc);
    if (!before.isEmpty())
        sql::run(m_sc, QStringLiteral("UPDATE sjbf SET bfmc = ?, bflj = ?, bfrq = ? WHERE seq = ?"),
                  {name, target, today, before.first().value(0)});
    else
        sql::run(m_sc, QStringLiteral("INSERT INTO sjbf (bfmc, bflj, bfrq) VALUES (?, ?, ?)"), {name, target, today});
    pending.moveTo(target, tx);
}

std::optional<BackupEntry> ModuleBackup::latest() const {
    const QList<QSqlRecord> rows =
        sql::rows(m_sc, QStringLiteral("SELECT bfmc, bflj, bfrq FROM sjbf ORDER BY bfrq DESC, seq DESC LIMIT 1"));
    if (rows.isEmpty())
        return std::nullopt;
    return BackupEntry{rows.first().value(0).toString(), rows.first().value(1).toString(),
                       rows.first().value(2).toString()};
}

void ModuleBackup::restore(const QString& file, const filecopy::Progress& progress) {
    {
        SqliteFile backup = SqliteFile::openReadOnly(file);
        if (!ScModelSchema::hasTables(backup.db()))
            throw sql::Error(QStringLiteral("备份文件不是生产模块的数据库"));
    }
    filecopy::restore(file, ScModelSchema::path(), progress);
}

} // namespace zelmar
