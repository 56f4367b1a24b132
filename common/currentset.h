#pragma once
#include "common/pgadmin.h"
#include "common/sqlitefile.h"

#include <QSqlDatabase>
#include <QString>
#include <memory>

// The account set the server-side programs and the print manager work on, as the system database names it.
namespace currentset {

struct Names {
    QString sjlj;         // 系统信息表.sjlj: the file set KORVEX last opened (a path or the built-in marker)
    QString server;       // 系统信息表.zjmc
    QString database;     // 系统信息表.ztmc
    QString operatorName; // 系统信息表.yhmc
    QString fragment;     // 系统路径表 "1" followed by "2" of that server; empty without a row
};

// Reads the first row of 系统信息表 and the server's 系统路径表 row. Throws sql::Error when they cannot be read.
Names read(const QSqlDatabase& system);

// An open current set: the file set `sjlj` names when it is not empty, else the server set `zjmc`/`ztmc`.
class Connection {
public:
    // Throws sql::Error when neither is named, the file is missing or the server refuses (an empty fragment too).
    explicit Connection(const Names& names);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    QSqlDatabase db() const;

private:
    SqliteFile m_file;
    std::unique_ptr<pgadmin::Connection> m_server;
};

} // namespace currentset
