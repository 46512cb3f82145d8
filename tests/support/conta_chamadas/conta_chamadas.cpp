// Preloaded into a race's workstations (tests/support/corrida_estacoes.h): counts the calls that make
// the Firebird client talk to the server (statements, commits) once armed, and kills the process with
// SIGKILL at the call ZORB_MATA_NA_CHAMADA names.
#include <dlfcn.h>
#include <ibase.h>

#include <csignal>
#include <cstdlib>

namespace {
int armado = 0, alvo = 0, contagem = 0;

void conta() {
    if (!armado) return;
    if (++contagem == alvo) raise(SIGKILL);
}
} // namespace

extern "C" {

void zorb_mata_arma() {
    const char* k = getenv("ZORB_MATA_NA_CHAMADA");
    alvo = k ? atoi(k) : 0;
    contagem = 0;
    armado = 1;
}

int zorb_mata_contagem() {
    return contagem;
}

#define REAL(nome) (reinterpret_cast<decltype(&nome)>(dlsym(RTLD_NEXT, #nome)))

ISC_STATUS ISC_EXPORT isc_dsql_execute(ISC_STATUS* s, isc_tr_handle* t, isc_stmt_handle* h, unsigned short v,
                                       const XSQLDA* d) {
    conta();
    return REAL(isc_dsql_execute)(s, t, h, v, d);
}

ISC_STATUS ISC_EXPORT isc_dsql_execute2(ISC_STATUS* s, isc_tr_handle* t, isc_stmt_handle* h, unsigned short v,
                                        const XSQLDA* e, const XSQLDA* d) {
    conta();
    return REAL(isc_dsql_execute2)(s, t, h, v, e, d);
}

ISC_STATUS ISC_EXPORT isc_dsql_execute_immediate(ISC_STATUS* s, isc_db_handle* b, isc_tr_handle* t,
                                                 unsigned short n, const ISC_SCHAR* c, unsigned short v,
                                                 const XSQLDA* d) {
    conta();
    return REAL(isc_dsql_execute_immediate)(s, b, t, n, c, v, d);
}

ISC_STATUS ISC_EXPORT isc_commit_transaction(ISC_STATUS* s, isc_tr_handle* t) {
    conta();
    return REAL(isc_commit_transaction)(s, t);
}

ISC_STATUS ISC_EXPORT isc_commit_retaining(ISC_STATUS* s, isc_tr_handle* t) {
    conta();
    return REAL(isc_commit_retaining)(s, t);
}

} // extern "C"
