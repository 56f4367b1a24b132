#pragma once
#include <libpq-fe.h>

// The few libpq calls the statements make on a connection the QPSQL driver opened, asked of the libpq that driver
// loaded: the programs do not link libpq themselves, so that one that never reaches a server starts without it and
// the libraries it brings (TLS, Kerberos, LDAP).
namespace sql::pq {

int backendPid(const PGconn* conn);
ConnStatusType status(const PGconn* conn);
PGTransactionStatusType transactionStatus(const PGconn* conn);

// The calls that read a result the driver holds, where libpq has them all; null otherwise.
struct ResultCalls {
    decltype(&PQntuples) rows = nullptr;
    decltype(&PQftype) type = nullptr;
    decltype(&PQgetisnull) isNull = nullptr;
    decltype(&PQgetvalue) value = nullptr;
    decltype(&PQgetlength) length = nullptr;
};
const ResultCalls* resultCalls();

} // namespace sql::pq
