/*
 * Looks up a few libpq functions at run time in the libpq already loaded into the process, and
 * forwards calls to them. calls() fills one table the first time any wrapper runs, and every later
 * call reuses it. When a function was not found, the wrappers fall back to 0, CONNECTION_BAD or
 * PQTRANS_UNKNOWN. resultCalls() hands out the result readers only when all five of them were
 * found.
 */
#include "pqcalls.h"

#include <dlfcn.h>

namespace sql::pq {
namespace {

struct Calls {
    decltype(&PQbackendPID) backendPid = nullptr;
    decltype(&PQstatus) status = nullptr;
    decltype(&PQtransactionStatus) transactionStatus = nullptr;
    ResultCalls results;
    bool readsResults = false;
};

template <typename Call> void take(void* lib, Call& call, const char* name) {
    call = reinterpret_cast<Call>(dlsym(lib, name));
}

// Looked up once, when the first server connection asks: the driver has loaded libpq by then.
const Calls& calls() {
    static const Calls found = [] {
        Calls c;
        // RTLD_NOLOAD only finds a libpq that is already loaded. A process that never loaded it
        // gets an empty table, and none is loaded here.
        if (void* lib = dlopen("libpq.so.5", RTLD_LAZY | RTLD_NOLOAD)) {
            c.backendPid = reinterpret_cast<decltype(&PQbackendPID)>(dlsym(lib, "PQbackendPID"));
            c.status = reinterpret_cast<decltype(&PQstatus)>(dlsym(lib, "PQstatus"));
            c.transactionStatus = reinterpret_cast<decltype(&PQtransactionStatus)>(dlsym(lib, "PQtransactionStatus"));
            ResultCalls& r = c.results;
            take(lib, r.rows, "PQntuples");
            take(lib, r.type, "PQftype");
            take(lib, r.isNull, "PQgetisnull");
            take(lib, r.value, "PQgetvalue");
            take(lib, r.length, "PQgetlength");
            // The result readers count only as a set, so a libpq missing any one of them leaves
            // resultCalls() null.
            c.readsResults = r.rows && r.type && r.isNull && r.value && r.length;
        }
        return c;
    }();
    return found;
}

} // namespace

int backendPid(const PGconn* conn) {
    return calls().backendPid ? calls().backendPid(conn) : 0;
}

ConnStatusType status(const PGconn* conn) {
    return calls().status ? calls().status(conn) : CONNECTION_BAD;
}

PGTransactionStatusType transactionStatus(const PGconn* conn) {
    return calls().transactionStatus ? calls().transactionStatus(conn) : PQTRANS_UNKNOWN;
}

const ResultCalls* resultCalls() {
    return calls().readsResults ? &calls().results : nullptr;
}

} // namespace sql::pq
