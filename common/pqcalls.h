#pragma once
#include <libpq-fe.h>

// The few libpq calls the statements make on a connection the QPSQL driver opened, asked of the libpq that driver
// loaded: the programs do not link libpq themselves, so that one that never reaches a server starts without it and
// the libraries it brings (TLS, Kerberos, LDAP).
namespace sql::pq {

int backendPid(const PGconn* conn);
ConnStatusType status(const PGconn* conn);
PGTransactionStatusType transactionStatus(const PGconn* conn);

} // namespace sql::pq
