#pragma once

#include <exception>
#include <optional>
#include <string>

#include "service/Failure.h"
#include "service/PasswordState.h"
#include "service/TrdmControleSenha.h"
#include "store/Transaction.h"

// How the service's calls run their statements (inside the service only).
namespace cs::service::calls {

// Opens the connection anew when the store has dropped it; an open one is
// left alone. A dropped connection has no transaction left, so nothing is
// joined or lost.
inline void reconnectIfDropped(TrdmControleSenha& rdm) {
    rdm.adcControleSenha.setConnected(true);
}

// Runs a read. The store may have dropped an idle session without the
// connection knowing yet (a restarted server, a killed session): the read
// that finds out runs once more on a new session. Failures are left as they are.
template <class Work>
auto retryingRead(TrdmControleSenha& rdm, Work&& work) -> decltype(work()) {
    store::CursorScope cursor(rdm.adcControleSenha);
    reconnectIfDropped(rdm);
    try {
        return work();
    } catch (...) {
        store::Connection& c = rdm.adcControleSenha;
        if (c.connected() || c.inTransaction()) throw;
    }
    reconnectIfDropped(rdm);
    return work();
}

// A read whose failure leaves as service::Failure.
template <class Work>
auto read(TrdmControleSenha& rdm, Work&& work) -> decltype(work()) {
    try {
        return retryingRead(rdm, std::forward<Work>(work));
    } catch (const Failure&) {
        throw;
    } catch (...) {
        throw failureOf(rdm, std::current_exception());
    }
}

// Runs work in a transaction of its own, which work commits; otherwise it is
// rolled back. A failure leaves as service::Failure.
template <class Work>
auto write(TrdmControleSenha& rdm, Work&& work)
    -> decltype(work(std::declval<store::Transaction&>())) {
    store::CursorScope cursor(rdm.adcControleSenha);
    try {
        reconnectIfDropped(rdm);
        store::Transaction transaction(rdm.adcControleSenha);
        return work(transaction);
    } catch (const Failure&) {
        throw;
    } catch (...) {
        throw failureOf(rdm, std::current_exception());
    }
}

// A password write whose commit failed because the store dropped the
// session (its server stopped, a standby promoted) may have been committed
// all the same: the commit's answer was lost with the session. Whether it was
// is read back on a new session, tried for a few seconds while the address
// finds a writable server, so the caller is told what the store holds:
// true when the operator's row holds `encoded` written at `moment`; false
// when it does not, or when the session was not lost (a refused statement is
// rolled back). When no store answers in time, the failure leaves with a note
// that the outcome is not known.
[[nodiscard]] bool passwordStoredDespite(TrdmControleSenha& rdm, const Failure& failure,
                                         const std::string& code, const std::string& encoded,
                                         datetime::DayCount moment);

// Appends an event inside the transaction the caller holds.
void appendEvent(TrdmControleSenha& rdm, const std::optional<std::string>& code, EventKind kind,
                 const std::string& detail, const Actor& actor, datetime::DayCount moment);

}  // namespace cs::service::calls
