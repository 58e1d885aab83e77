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

// Runs one service call: `attempt` on an open session. The store may lose
// the session (a restarted server, a crash, a fail-over, a session ended by
// an administrator) without the connection knowing until a statement fails,
// or while the call runs. When the attempt fails with the session lost and
// no commit sent, nothing of it was applied: its transaction died with the
// session. It then runs once more on a new session. A failure once the
// commit was sent is left to the caller, who reads back what the store holds
// (passwordStoredDespite). Only the outermost call does this, and not in a
// transaction the caller holds: what went before in it died too. Failures
// leave as they are.
template <class Attempt>
auto onLiveSession(TrdmControleSenha& rdm, Attempt&& attempt) -> decltype(attempt()) {
    store::Connection& c = rdm.adcControleSenha;
    store::CursorScope call(c);
    if (c.callsRunning() > 1 || c.inTransaction()) return attempt();
    reconnectIfDropped(rdm);
    const quint64 commits = c.commitsSent();
    try {
        return attempt();
    } catch (...) {
        if (c.connected() || c.commitsSent() != commits) throw;
    }
    reconnectIfDropped(rdm);
    return attempt();
}

// Runs a read (on a session of its own when the store lost the last one).
template <class Work>
auto retryingRead(TrdmControleSenha& rdm, Work&& work) -> decltype(work()) {
    return onLiveSession(rdm, std::forward<Work>(work));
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
// rolled back. Run once more when the store lost the session before the
// commit was sent (onLiveSession), so work must leave nothing outside the
// transaction that a second run would double. A failure leaves as
// service::Failure.
template <class Work>
auto write(TrdmControleSenha& rdm, Work&& work)
    -> decltype(work(std::declval<store::Transaction&>())) {
    try {
        return onLiveSession(rdm, [&] {
            store::Transaction transaction(rdm.adcControleSenha);
            return work(transaction);
        });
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
