#pragma once
#include "common/listmodel.h"
#include "common/sqlitefile.h"

#include <QHash>
#include <QObject>
#include <QSqlDatabase>
#include <QStringList>
#include <QVariantList>
#include <memory>

class QWidget;

// KORVEX's data module: the one connection to the open account set and the named datasets that list, document
// and query windows bind their grids to. A fresh instance takes over when a set is closed.
class Tform_data : public QObject {
    Q_OBJECT
public:
    explicit Tform_data(QObject* parent = nullptr);
    ~Tform_data() override;

    // The instance in the registry.
    static Tform_data* current();

    // The connection of the open set; not valid before a set is opened.
    QSqlDatabase conn() const;
    bool isConnected() const { return m_file.isOpen(); }
    QString filePath() const { return m_file.path(); }

    // Named datasets (ADOhp, ADOgys ...): each starts on "select*from" its table.
    sql::ListModel* dataset(const QString& name);
    QString tableOf(const QString& name) const;
    // Re-runs a dataset on its table, or on the statement given with its values; the dataset keeps that statement
    // (a find narrows a list until 刷新). `lazy` fetches rows as the grid scrolls (long query lists), each batch in
    // a short read of its own (sql::ListModel). The statement is the connection's prepared one, run again at every
    // reopen. Throws sql::Error on failure.
    void reopen(const QString& name, const QString& statement = QString(), const QVariantList& values = {},
                bool lazy = false);
    // Lists `list` on a dataset (sql::ListModel::open): its keys, count and sums in one read; the dataset keeps the
    // list for rerun(). Throws sql::Error on failure.
    sql::ListTotals reopen(const QString& name, const sql::List& list);
    // Runs a dataset's current statement or list again (after a write through it).
    void rerun(const QString& name);
    QString statementOf(const QString& name) const { return m_statements.value(name).first; }
    // The list a dataset was last opened on; null where it was a statement.
    const sql::List* listOf(const QString& name) const {
        const auto it = m_lists.constFind(name);
        return it == m_lists.constEnd() ? nullptr : &*it;
    }

    // Points the module at the set listed with `listPath` (the built-in marker names the built-in set) and
    // reopens the master lists. A failure beeps and says so ("严重错误"), its cause first, in a box over `asker` (the
    // window the set was chosen in), and returns false; nothing of that set stays open.
    bool ActrefreshExecute(const QString& listPath, QWidget* asker);
    // The same without any message (tests, other callers that report for themselves). Throws sql::Error (a file
    // that is no account set: Cause::Damaged).
    void openSet(const QString& listPath);

    // The file a list path names: the built-in marker (exactly as the list keeps it) names the built-in set.
    static QString fileOf(const QString& listPath);

    // Seeds the rights rows of a new user (all refused).
    void ActyhqxExecute(const QString& user);

    static QStringList masterLists(); // the seven datasets the refresh reopens, in order

signals:
    void refreshed();

private:
    SqliteFile m_file;
    QHash<QString, QString> m_tables;
    QHash<QString, sql::ListModel*> m_models;
    QHash<QString, QPair<QString, QVariantList>> m_statements;
    QHash<QString, sql::List> m_lists; // the datasets last opened on a list, not a statement
};
