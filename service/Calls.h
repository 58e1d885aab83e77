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

// Appends an event inside the transaction the caller holds.
void appendEvent(TrdmControleSenha& rdm, const std::optional<std::string>& code, EventKind kind,
                 const std::string& detail, const Actor& actor, datetime::DayCount moment);

}  // namespace cs::service::calls
