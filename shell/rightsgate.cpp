#include "rightsgate.h"

#include "datamodule.h"
#include "loginstate.h"
#include "messages.h"

#include "common/sql.h"
#include "platform/dialogs.h"

namespace rights {

bool granted(const QSqlDatabase& set, const QString& user, const QString& key) {
    return sql::scalar(set, QStringLiteral("SELECT 1 FROM 用户权限表 WHERE yhmc=? AND yhqx=? AND pd='true' LIMIT 1"),
                       {user, key})
        .isValid();
}

bool check(QWidget* parent, const QString& key, bool shortMessage) {
    if (granted(Tform_data::current()->conn(), LoginState::instance().operatorName(), key))
        return true;
    dialogs::beep();
    dialogs::show(parent, QStringLiteral("警告"), shortMessage ? msg::unauthorizedShort() : msg::unauthorized(),
                  dialogs::Icon::Information, dialogs::Buttons::Ok);
    return false;
}

void seedNewUser(const QSqlDatabase& set, const QString& user) {
    sql::Transaction tx(set);
    for (int n = 5; n <= 180; ++n)
        sql::insertRow(set, QStringLiteral("用户权限表"),
                       {{"yhmc", user}, {"yhqx", QStringLiteral("n%1").arg(n)}, {"pd", QStringLiteral("false")}});
    tx.commit();
}

} // namespace rights
