#pragma once
#include <QList>
#include <QSet>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

// The 56 rights the rights window grants and withdraws, and the rows of 用户权限表 behind them.
namespace rightsadmin {

struct RightBox {
    QString key;        // the value of yhqx, "n10"
    QString caption;    // "新增用户"
    int page;           // 0, 1, 2
    QString objectName; // the check box: the key, except "N97"
    bool blue = false;
};

// The boxes in the window's order: 20, 20 and 16 per page.
const QList<RightBox>& boxes();
// The three page captions.
const QStringList& pages();
bool isRightKey(const QString& key); // one of the 56, compared exactly

// The keys among the 56 whose row for `user` holds exactly "true" (keys compared exactly). Throws sql::Error.
QSet<QString> grantedKeys(const QSqlDatabase& set, const QString& user);

enum class Granted { Done, Refused };

// Writes "true" for the ticked keys and "false" for the others into the existing rows of the 56 keys for `user`,
// in one transaction; rows of other keys keep their value and missing rows are not made. The super administrator
// is refused. Throws sql::Error.
Granted grant(const QSqlDatabase& set, const QString& user, const QSet<QString>& ticked);

} // namespace rightsadmin
