/*
 * Holds the single connection to the open account set and one sql::ListModel per named dataset,
 * each starting on a table from a fixed catalogue. reopen runs a dataset either on a statement (by
 * default SELECT * from its table) or on an sql::List, and remembers whichever it used so rerun
 * can repeat it. openSet clears every model, closes the old file, opens the new one, checks that
 * it holds the user table and reopens the seven master lists, emitting refreshed only when all of
 * that succeeds. ActrefreshExecute wraps openSet with a beep and an error box.
 */
#include "datamodule.h"

#include "messages.h"
#include "rights.h"
#include "widgets/windowregistry.h"

#include "common/dberror.h"
#include "common/paths.h"
#include "common/schema.h"
#include "common/sql.h"
#include "platform/dialogs.h"

namespace {
// The datasets and the tables they start on.
const QList<QPair<QString, QString>>& catalogue() {
    // ADOksmc and ADOxtxx start on the same table, 系统信息表; each keeps its own model and its own
    // remembered statement over it.
    static const QList<QPair<QString, QString>> c{
        {"ADOgys", "往来单位信息表"},  {"ADOck", "仓库信息表"},         {"ADOyglb", "员工类别表"},
        {"ADOjldw", "计量单位信息表"}, {"ADOyg", "员工信息表"},         {"ADOhp", "货品信息表"},
        {"ADOdjsh", "单据审核表"},     {"ADOhprk", "入库信息详表"},     {"ADOhpck", "出库信息详表"},
        {"ADOhptk", "调库信息详表"},   {"ADOhpsh", "损耗信息详表"},     {"ADOhpjc", "借货信息详表"},
        {"ADOhphr", "还货信息详表"},   {"ADOthrk", "退货入库信息详表"}, {"ADOthck", "退货出库信息详表"},
        {"ADOrkcx", "入库信息表"},     {"ADOckcx", "出库信息表"},       {"ADOtkcx", "调库信息表"},
        {"ADOshcx", "损耗信息表"},     {"ADOthrkcx", "退货入库信息表"}, {"ADOthckcx", "退货出库信息表"},
        {"ADOkccx", "库存信息表"},     {"ADOkcjjx", "警戒线信息表"},    {"ADOdate", "日期表"},
        {"ADOksmc", "系统信息表"},     {"ADOpdcx", "盘点信息表"},       {"ADOhppd", "盘点信息详表"},
        {"ADOwplx", "物品流向信息表"}, {"ADOxtxx", "系统信息表"},       {"ADOcsrkcx", "csrk"},
        {"ADOkctjb", "kctjb"},
    };
    return c;
}
} // namespace

Tform_data::Tform_data(QObject* parent) : QObject(parent) {
    setObjectName(QStringLiteral("form_data"));
    for (const auto& [name, table] : catalogue()) {
        m_tables.insert(name, table);
        // Each model is parented to the module, so Qt deletes it with the module.
        auto* model = new sql::ListModel(this);
        model->setObjectName(name);
        m_models.insert(name, model);
    }
}

Tform_data::~Tform_data() {
    // A list fetched as its grid scrolls reads its further rows on the connection: cleared before the connection goes.
    for (sql::ListModel* m : std::as_const(m_models))
        m->clear();
}

Tform_data* Tform_data::current() {
    return forms::get<Tform_data>();
}

QSqlDatabase Tform_data::conn() const {
    return m_file.db();
}

sql::ListModel* Tform_data::dataset(const QString& name) {
    // An unknown name gives nullptr.
    return m_models.value(name);
}

QString Tform_data::tableOf(const QString& name) const {
    // An unknown name gives an empty string.
    return m_tables.value(name);
}

void Tform_data::reopen(const QString& name, const QString& statement, const QVariantList& values, bool lazy) {
    sql::ListModel* model = m_models.value(name);
    if (!model)
        throw sql::Error(QStringLiteral("unknown dataset: ") + name);
    // Example: reopen("ADOhp") with no statement runs SELECT * FROM the quoted name of 货品信息表.
    const QString text = statement.isEmpty()
                             ? QStringLiteral("SELECT * FROM ") + schema::quoteIdentifier(m_tables.value(name))
                             : statement;
    model->open(conn(), text, values, lazy);
    // The statement is stored only after open succeeds, so a failed reopen leaves the previous
    // statement for rerun; removing the list makes listOf return nullptr and sends rerun to this
    // statement.
    m_statements.insert(name, {text, values});
    m_lists.remove(name);
}

sql::ListTotals Tform_data::reopen(const QString& name, const sql::List& list) {
    sql::ListModel* model = m_models.value(name);
    if (!model)
        throw sql::Error(QStringLiteral("unknown dataset: ") + name);
    const sql::ListTotals totals = model->open(conn(), list);
    // The reverse bookkeeping: the list replaces any stored statement, so statementOf returns an
    // empty string.
    m_statements.remove(name);
    m_lists.insert(name, list);
    return totals;
}

void Tform_data::rerun(const QString& name) {
    if (const auto list = m_lists.constFind(name); list != m_lists.constEnd()) {
        // A copy is passed because reopen inserts into m_lists, which may rehash and leave a
        // reference into the hash dangling.
        reopen(name, sql::List(*list));
        return;
    }
    // A dataset never reopened has neither a list nor a statement stored, and goes back to its
    // table.
    const auto it = m_statements.constFind(name);
    if (it == m_statements.constEnd())
        reopen(name);
    else
        reopen(name, it->first, it->second);
}

QStringList Tform_data::masterLists() {
    return {QStringLiteral("ADOhp"), QStringLiteral("ADOjldw"), QStringLiteral("ADOgys"), QStringLiteral("ADOdjsh"),
            QStringLiteral("ADOck"), QStringLiteral("ADOyg"),   QStringLiteral("ADOyglb")};
}

QString Tform_data::fileOf(const QString& listPath) {
    return paths::resolveSetPath(listPath);
}

void Tform_data::openSet(const QString& listPath) {
    // The models are cleared before the file closes, because a lazily fetched list reads its
    // further rows on the connection.
    for (sql::ListModel* m : std::as_const(m_models))
        m->clear();
    m_file.close();
    try {
        m_file = SqliteFile::open(fileOf(listPath));
        // A file that opens but holds no account set (an empty one, another program's) is no set to log into.
        if (!sql::scalar(m_file.db(), QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?"),
                         {QStringLiteral("用户信息表")})
                 .isValid())
            throw sql::Error(dberror::causeText(sql::Error::Cause::Damaged), sql::Error::Cause::Damaged);
        // The master lists are reopened only after the table check, in masterLists() order; the
        // first one that throws stops the rest and lands in the catch.
        for (const QString& name : masterLists())
            reopen(name);
    } catch (const sql::Error&) {
        // Nothing of a set that did not open stays open.
        for (sql::ListModel* m : std::as_const(m_models))
            m->clear();
        m_file.close();
        // Rethrowing keeps the error's cause, which ActrefreshExecute uses to choose its message.
        throw;
    }
    // Not reached on failure, so listeners refresh only for a set that opened fully.
    emit refreshed();
}

bool Tform_data::ActrefreshExecute(const QString& listPath, QWidget* asker) {
    try {
        openSet(listPath);
        return true;
    } catch (const sql::Error& e) {
        // A known cause (a damaged file, one that is no set, a set held by another program) is what the clerk
        // reads first; the general advice follows it. An unknown one keeps the advice first and the detail after.
        const QString why = dberror::causeText(e.cause());
        // Example: a Damaged cause gives its cause text, then connectFailed(); a cause with no
        // text gives connectFailed(), then e.text().
        const QString text = why.isEmpty() ? msg::connectFailed() + QLatin1Char('\n') + e.text()
                                           : why + QLatin1Char('\n') + msg::connectFailed();
        dialogs::beep();
        dialogs::error(asker, text, QStringLiteral("严重错误"));
        return false;
    }
}

void Tform_data::ActyhqxExecute(const QString& user) {
    // Writes through conn(), so it needs an open set.
    rights::seedNewUser(conn(), user);
}
