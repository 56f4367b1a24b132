#pragma once
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <optional>

namespace zelmar {

// A server account set of the system database's list.
struct SetRow {
    qint64 seq = 0; // the row's place in `帐套信息表`
    QString ztmc;   // the set's database name
    QString zjmc;   // its server
    QString kl;     // the set password's hash
    QString net;    // "是" once entered as network set
};

// The account-set chooser's rules over the system database data/KORVEX.mdb.
class SetChooser {
public:
    explicit SetChooser(const QSqlDatabase& system);

    // The server sets of the list in table order (rows with a server); file sets are left out.
    QList<SetRow> list() const;
    // Adds PLOVA's sets of `sysbase` that the list lacks (same database and server) and the login fragments of
    // their servers that 系统路径表 lacks; overwrites nothing. One transaction. Throws sql::Error.
    void carryPlovaSets(const QSqlDatabase& sysbase);
    // The same from data/SysBase.mdb when it exists.
    void carryPlovaSets();

    // The fragment 确定 connects with: column "1" when not empty, else column "2"; nothing when the server has no
    // row. Throws sql::Error.
    std::optional<QString> loginFragment(const QString& server) const;
    // The network-set entry's fragment: "1" followed by "2"; nothing when the server has no row.
    std::optional<QString> joinedFragment(const QString& server) const;
    static QString unavailableText(const QString& server);

    static bool passwordMatches(const SetRow& row, const QString& typed);
    // Removes the row from the list; the server database stays. Throws sql::Error.
    void removeRow(const SetRow& row);

    // Records the set in the server's table of network sets (the maintenance database), marks the list row and
    // makes it the system database's current server set, unarmed for VIVA (no login named a user). The server row is
    // deleted again when the system database's changes fail. Throws sql::Error.
    void enterAsNetworkSet(const SetRow& row);
    // Makes the set the system database's current server set (系统信息表 zjmc, ztmc): the one VIVA backs up and
    // restores. `bak` names the user whose ZELMAR rights VIVA works within; empty, VIVA is not armed. Throws
    // sql::Error.
    void makeCurrent(const QString& server, const QString& database, const QString& armedBy);

    // The ODBC data source repair that runs when the system database cannot be listed.
    static void repairDataSource();

private:
    QSqlDatabase m_system;
};

} // namespace zelmar
