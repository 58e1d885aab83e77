/*
 * Carries out the password operations against the store: checking a typed current password,
 * changing, resetting, blocking and unblocking, the event trail and the site key's fingerprint.
 * Reads run in calls::read; writes run in calls::write, which hands over a Transaction that each
 * write commits itself before it returns its result. A write on an operator's row first locks that
 * row with lockOperator, then takes one moment from storeNow. It stores the change with
 * storeChange and appends its event with that same moment. The statements are fields of rdm, each
 * closed, given parameters, opened and closed again, so calls reuse them in turn.
 */
#include "service/PasswordState.h"

#include <pwd.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <QSysInfo>
#include <QThread>
#include <array>
#include <cmath>

#include "host/Criptografa.h"
#include "service/Calls.h"
#include "service/Encodings.h"
#include "service/Operations.h"
#include "service/PasswordRules.h"
#include "store/Cp1252.h"
#include "store/Schema.h"
#include "store/Transaction.h"

namespace cs::service {
namespace {

// Text for the trail: 8-bit, a character without such a form as "?", cut.
std::string trailText(const QString& text, qsizetype width) {
    // The text is cut to width first, then each QChar is tested alone: one outside code page 1252
    // becomes "?", and a character made of two UTF-16 units becomes two.
    QString safe;
    for (const QChar c : text.left(width)) {
        safe.append(cp1252::representable(QStringView(&c, 1)) ? c : QLatin1Char('?'));
    }
    return cp1252::fromUnicode(safe);
}

// The effective user's name from the password database, cut to 64 characters; when the lookup
// fails or finds no entry, "uid " and the number, such as "uid 1000".
std::string userName() {
    // getpwuid_r writes the entry's strings into this caller-owned buffer; an entry needing more
    // space makes the call fail, and the uid text is used.
    std::array<char, 4096> buffer{};
    passwd entry{};
    passwd* found = nullptr;
    const uid_t uid = ::geteuid();
    if (::getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr) {
        return trailText(QString::fromLocal8Bit(found->pw_name), 64);
    }
    return "uid " + std::to_string(uid);
}

// The operator's row as the checks read it.
struct OperatorState {
    std::string password;  // stored encoding
    bool blocked = false;
};

// Shared by the plain and the locking paths: the statement passed as q decides whether the row is
// locked. The result is empty when no row has the code.
std::optional<OperatorState> readOperator(TrdmControleSenha& rdm, store::Query& q,
                                          const std::string& code) {
    q.close();
    q.setParam(u"P_CDOPERADOR", Variant(code));
    q.open();
    if (q.eof()) return std::nullopt;
    OperatorState s{q.fieldText(u"CDSENHOPER"), q.fieldText(u"IDSTATUSENHA") == "I"};
    q.close();
    rdm.learnEncodingOf(s.password);
    return s;
}

// The operator's row under its write lock, inside the caller's transaction:
// where a transaction takes the store's write lock when it begins (SQLite),
// it holds one already; elsewhere the row is locked as it is read. A store
// whose server can do neither is refused when it opens.
std::optional<OperatorState> lockOperator(TrdmControleSenha& rdm, const std::string& code) {
    // The choice rests on the connection's capabilities, as the comment above explains.
    return readOperator(rdm,
                        rdm.adcControleSenha.capabilities().immediateBegin ? rdm.operatorRow
                                                                           : rdm.lockedOperatorRow,
                        code);
}

// The statement takes the code twice, as two parameters; a null count gives 0.
std::int32_t tally(TrdmControleSenha& rdm, const std::string& code) {
    store::Query& q = rdm.wrongAttemptCount;
    q.close();
    q.setParam(u"P_CDOPERADOR", Variant(code));
    q.setParam(u"P_CDOPERADOR2", Variant(code));
    q.open();
    const Variant n = q.field(u"NRTENTATIVAS");
    q.close();
    return n.isNull() ? 0 : n.asInt();
}

// The policy's limit of wrong attempts; none never warns or blocks.
std::optional<std::int32_t> attemptLimit(TrdmControleSenha& rdm) {
    // Reopened on each call, so the limit is the one stored now; no policy row gives null, which
    // attemptLimitOf turns into none.
    rdm.adqParamSenha.close();
    rdm.adqParamSenha.open();
    const Variant v =
        rdm.adqParamSenha.eof() ? Variant::null() : rdm.adqParamSenhaNRERROSENHA.value();
    rdm.adqParamSenha.close();
    return attemptLimitOf(v);
}

// The policy's picture, as the verdict reads it.
std::string policyPicture(TrdmControleSenha& rdm) {
    // No policy row gives an empty picture, passed to judgePicture as it is.
    rdm.adqParamSenha.close();
    rdm.adqParamSenha.open();
    std::string picture =
        rdm.adqParamSenha.eof() ? std::string() : rdm.adqParamSenhaCDPICTSENHA.asString();
    rdm.adqParamSenha.close();
    return picture;
}

void storeChange(TrdmControleSenha& rdm, const std::string& code, const NewPassword& password,
                 const std::string& replaced, datetime::DayCount now) {
    // First the operator's row gets the new encoding, the optional MD5, the moment and "A"; then a
    // history row keeps the replaced encoding at the same moment, which currentWithin matches
    // later.
    store::Command& upd = rdm.acmUpdSenhaOperador;
    upd.setParam(u"P_CDOPERADOR", Variant(code));
    upd.setParam(u"P_CDSENHOPER", Variant(password.encoded));
    // Under another web digest the MD5 column is cleared: it would give the
    // password away to a copy of the store.
    upd.setParam(u"P_CDSENHOPERWEB", password.md5 ? Variant(*password.md5) : Variant::null());
    upd.setParam(u"P_DTULTATUSENH", Variant(now));
    upd.setParam(u"P_IDATUOPERADOR", Variant("A"));
    upd.execute();
    writeSaltedDigest(rdm, code, password.phc);

    store::Command& ins = rdm.acmInsControlSenha;
    ins.setParam(u"P_CDOPERADOR", Variant(code));
    ins.setParam(u"P_DTALTSENHA", Variant(now));
    ins.setParam(u"P_CDSENHALT", Variant(replaced));
    ins.setParam(u"P_IDATUCTRLSENHA", Variant("I"));
    ins.execute();
}

}  // namespace

namespace calls {

// Called after a failure in a write that reached its commit. While the connection is still up it
// returns false, and the caller rethrows. Otherwise it reconnects and returns true only when the
// stored encoding and change moment both match what was being committed.
bool passwordStoredDespite(TrdmControleSenha& rdm, const Failure& failure, const std::string& code,
                           const std::string& encoded, datetime::DayCount moment) {
    store::Connection& connection = rdm.adcControleSenha;
    if (connection.connected()) return false;
    // Long enough for a standby to be promoted; each try is bounded by the
    // address's connect_timeout.
    constexpr qint64 kWindowMs = 10000;
    constexpr unsigned long kPauseMs = 200;
    QElapsedTimer waited;
    waited.start();
    // Each pass reconnects and reads; 200 ms apart, and it gives up once 10 s have passed, so at
    // most about 50 passes, fewer when connecting itself waits.
    for (;;) {
        try {
            connection.setConnected(true);
            store::CursorScope cursor(connection);
            store::Query& q = rdm.operatorPasswordMark;
            q.close();
            q.setParam(u"P_CDOPERADOR", Variant(code));
            q.open();
            bool stored = false;
            if (!q.eof()) {
                const Variant at = q.field(u"DTULTATUSENH");
                // The store keeps milliseconds.
                stored = q.fieldText(u"CDSENHOPER") == encoded && !at.isNull() &&
                         std::abs(at.asDouble() - moment) * 86400000.0 < 1.0;
            }
            q.close();
            return stored;
        } catch (...) {
            // Reached but unreadable: the original failure is rethrown, not the read's. While
            // still unreachable, the loop goes on.
            if (connection.connected()) throw failure;  // reached, but the read failed
        }
        if (waited.elapsed() >= kWindowMs) {
            throw Failure(failure.text() +
                          " (whether the new password was stored is not known: the store "
                          "could not be reached again)");
        }
        QThread::msleep(kPauseMs);
    }
}

// Writes one event row in the caller's transaction; it does not commit.
void appendEvent(TrdmControleSenha& rdm, const std::optional<std::string>& code, EventKind kind,
                 const std::string& detail, const Actor& actor, datetime::DayCount moment) {
    // An empty terminal, user or detail is stored as null, so an empty text and none look the same
    // in the trail.
    const auto textOrNull = [](const std::string& s) {
        return s.empty() ? Variant::null() : Variant(s);
    };
    store::Command& e = rdm.insertEvent;
    e.setParam(u"P_CDOPERADOR", code ? Variant(*code) : Variant::null());
    e.setParam(u"P_DTEVENTO", Variant(moment));
    e.setParam(u"P_TPEVENTO", Variant(eventKindText(kind)));
    e.setParam(u"P_NMTERMINAL", textOrNull(actor.terminal));
    e.setParam(u"P_NMUSUARIOSO", textOrNull(actor.osUser));
    e.setParam(u"P_DSDETALHE", textOrNull(detail));
    e.execute();
}

}  // namespace calls

// Only the host name, cut to 64 characters; osUser keeps its default.
Actor Actor::thisTerminal() {
    Actor a;
    a.terminal = trailText(QSysInfo::machineHostName(), 64);
    return a;
}

// Adds the operating-system user to the terminal, so an administrator's events carry both.
Actor Actor::administrator() {
    Actor a = thisTerminal();
    a.osUser = userName();
    return a;
}

const char* eventKindText(EventKind kind) noexcept {
    switch (kind) {
        case EventKind::Changed:
            return "changed";
        case EventKind::Refused:
            return "refused";
        case EventKind::WrongPassword:
            return "wrong-password";
        case EventKind::Warned:
            return "warned";
        case EventKind::Blocked:
            return "blocked";
        case EventKind::Reset:
            return "reset";
        case EventKind::Unblocked:
            return "unblocked";
        case EventKind::PolicyChanged:
            return "policy-changed";
        case EventKind::IdleClosed:
            return "idle-closed";
    }
    return "";
}

datetime::DayCount storeNow(TrdmControleSenha& rdm, const Actor& actor) {
    // Without a server clock the actor's own clock gives the moment; with one, every terminal
    // reads the store's time.
    if (!rdm.adcControleSenha.capabilities().serverClock) return actor.clock();
    store::Query& q = rdm.storeClock;
    q.close();
    q.open();
    const Variant now = q.field(u"AGORA");
    q.close();
    return now.asDouble();
}

// A snapshot taken before the operator types, so checkCurrentPassword can tell a right password
// that lost a race from a wrong one. It is empty for an unknown code, and changedAt is empty when
// the date is null.
std::optional<PasswordWindow> openPasswordWindow(TrdmControleSenha& rdm, const std::string& code) {
    return calls::read(rdm, [&]() -> std::optional<PasswordWindow> {
        store::Query& q = rdm.operatorPasswordMark;
        q.close();
        q.setParam(u"P_CDOPERADOR", Variant(code));
        q.open();
        if (q.eof()) return std::nullopt;
        PasswordWindow window{q.fieldText(u"CDSENHOPER"), std::nullopt};
        const Variant at = q.field(u"DTULTATUSENH");
        if (!at.isNull()) window.changedAt = at.asDouble();
        q.close();
        return window;
    });
}

namespace {

// Whether the typed password was the operator's at some time within the
// window: the one stored when it opened, or one that a change since replaced
// (the history row of a change records the password it replaced).
bool currentWithin(TrdmControleSenha& rdm, const std::string& code, const std::string& typed,
                   const PasswordWindow& window) {
    // One matcher: each scheme's encoding of the typed password made once.
    host::EncodingMatcher matcher(rdm.criptografa(), typed);
    // The window's own encoding is tried first; an empty one is skipped.
    if (!window.encoding.empty() && matcher.matches(window.encoding)) return true;
    store::Query& q = rdm.passwordsReplacedSince;
    q.close();
    q.setParam(u"P_CDOPERADOR", Variant(code));
    // A window without a date searches from 0.0, so every history row of the operator is tried.
    q.setParam(u"P_DESDE", Variant(window.changedAt.value_or(0.0)));
    q.open();
    bool found = false;
    for (; !q.eof() && !found; q.next()) {
        found = matcher.matches(q.fieldText(u"CDSENHALT"));
    }
    q.close();
    return found;
}

}  // namespace

// Right, Blocked and NoOperator can come from either step; LostRace and Wrong come only from the
// locked step.
CurrentPasswordCheck checkCurrentPassword(TrdmControleSenha& rdm, const std::string& code,
                                          const std::string& typedCurrent, const Actor& actor,
                                          const std::optional<PasswordWindow>& window) {
    using Result = CurrentPasswordCheck::Result;
    const auto judge = [&](const std::optional<OperatorState>& row) -> std::optional<Result> {
        if (!row) return Result::NoOperator;
        if (row->blocked) return Result::Blocked;
        if (rdm.criptografa().SenhaOK(typedCurrent, row->password)) return Result::Right;
        return std::nullopt;
    };
    // A plain read first: a right password needs no lock.
    const std::optional<Result> quick =
        calls::read(rdm, [&] { return judge(readOperator(rdm, rdm.operatorRow, code)); });
    // A settled plain read returns without a transaction or an event.
    if (quick) return {*quick};

    // Wrong: judged again and counted under the row's write lock, so that
    // terminals guessing at once lose no count and block at the limit.
    return calls::write(rdm, [&](store::Transaction& transaction) -> CurrentPasswordCheck {
        // Judged again because the row may have changed between the two calls, such as by a block
        // or a change from another terminal.
        if (const std::optional<Result> r = judge(lockOperator(rdm, code))) return {*r};
        // Typed right, but another terminal's change got in first.
        if (window && currentWithin(rdm, code, typedCurrent, *window)) return {Result::LostRace};
        const datetime::DayCount now = storeNow(rdm, actor);
        calls::appendEvent(rdm, code, EventKind::WrongPassword, {}, actor, now);
        // The tally is read after this attempt's event is appended, in the same transaction.
        CurrentPasswordCheck check{Result::Wrong, tally(rdm, code)};
        if (const std::optional<std::int32_t> limit = attemptLimit(rdm)) {
            // With a limit of 3, a tally of 2 warns and a tally of 3 or more blocks; with no
            // limit, neither happens.
            if (check.attempts >= *limit) {
                rdm.acmBloqueiaSenha.setParam(u"P_CDOPERADOR", Variant(code));
                rdm.acmBloqueiaSenha.execute();
                calls::appendEvent(rdm, code, EventKind::Blocked,
                                   std::to_string(check.attempts) + " wrong passwords", actor, now);
                check.blocked = true;
            } else if (*limit - check.attempts == 1) {
                calls::appendEvent(rdm, code, EventKind::Warned, {}, actor, now);
                check.warned = true;
            }
        }
        // Committed so that the event, and any block, persist even though the result is Wrong.
        transaction.commit();
        return check;
    });
}

EmptyPassword::EmptyPassword() : Failure("an empty password is never stored") {}

UntypablePassword::UntypablePassword(std::size_t position)
    : Failure("the new password has a character no terminal types, at position " +
              std::to_string(position)) {}

namespace {

// What no terminal could type back is never stored.
void refuseUnstorable(const std::string& password) {
    // Emptiness is tested first, so an empty password throws EmptyPassword before typability is
    // looked at.
    if (password.empty()) throw EmptyPassword();
    if (const std::optional<std::size_t> at = firstUntypable(password)) {
        throw UntypablePassword(*at);
    }
}

}  // namespace

ChangeResult changePassword(TrdmControleSenha& rdm, const std::string& code,
                            const std::string& typedCurrent, const std::string& newPassword,
                            const Actor& actor) {
    refuseUnstorable(newPassword);
    // Encoded before the transaction begins, so the encoding runs without the row's lock held.
    const NewPassword encoded = encodeNewPassword(rdm, newPassword);
    // Set just before the commit: only from then on might the change be stored despite a failure,
    // so an earlier failure is rethrown without reconnecting.
    std::optional<datetime::DayCount> committing;
    try {
        return calls::write(rdm, [&](store::Transaction& transaction) {
            const std::optional<OperatorState> row = lockOperator(rdm, code);
            if (!row) return ChangeResult::NoOperator;
            if (row->blocked) return ChangeResult::Blocked;
            // Another change got in since the current password was checked.
            if (!rdm.criptografa().SenhaOK(typedCurrent, row->password)) {
                return ChangeResult::LostRace;
            }
            const datetime::DayCount now = storeNow(rdm, actor);
            storeChange(rdm, code, encoded, row->password, now);
            calls::appendEvent(rdm, code, EventKind::Changed, {}, actor, now);
            committing = now;
            transaction.commit();
            return ChangeResult::Changed;
        });
    } catch (const Failure& f) {
        // When passwordStoredDespite finds the new encoding stored, the change counts as done;
        // otherwise the caught failure is rethrown.
        if (committing &&
            calls::passwordStoredDespite(rdm, f, code, encoded.encoded, *committing)) {
            return ChangeResult::Changed;
        }
        throw;
    }
}

// Like changePassword, but without a current password and without testing the block; it returns
// false for an unknown code.
bool resetPassword(TrdmControleSenha& rdm, const std::string& code, const std::string& newPassword,
                   const Actor& actor) {
    refuseUnstorable(newPassword);
    const NewPassword encoded = encodeNewPassword(rdm, newPassword);
    std::optional<datetime::DayCount> committing;
    try {
        return calls::write(rdm, [&](store::Transaction& transaction) {
            const std::optional<OperatorState> row = lockOperator(rdm, code);
            if (!row) return false;
            const datetime::DayCount now = storeNow(rdm, actor);
            storeChange(rdm, code, encoded, row->password, now);
            calls::appendEvent(rdm, code, EventKind::Reset, {}, actor, now);
            committing = now;
            transaction.commit();
            return true;
        });
    } catch (const Failure& f) {
        if (committing &&
            calls::passwordStoredDespite(rdm, f, code, encoded.encoded, *committing)) {
            return true;
        }
        throw;
    }
}

// Empty and untypable passwords are returned as results rather than thrown; a failure is not
// followed by passwordStoredDespite.
ResetOutcome resetByAdministrator(TrdmControleSenha& rdm, const std::string& code,
                                  const std::string& newPassword, const ResetOptions& options,
                                  const Actor& actor) {
    if (newPassword.empty()) return {ResetResult::EmptyPassword, {}};
    if (const std::optional<std::size_t> at = firstUntypable(newPassword)) {
        return {ResetResult::Untypable, {}, *at};
    }
    const NewPassword encoded = encodeNewPassword(rdm, newPassword);
    return calls::write(rdm, [&](store::Transaction& transaction) {
        ResetOutcome outcome;
        const std::optional<OperatorState> row = lockOperator(rdm, code);
        if (!row) {
            outcome.result = ResetResult::NoOperator;
            return outcome;
        }
        // The picture is read inside the transaction, so the verdict uses the policy in force when
        // the reset is stored.
        outcome.verdict = judgePicture(policyPicture(rdm), newPassword);
        std::string detail = options.generated ? "generated" : "";
        // Outside the picture it is refused unless anyPassword is set; then it is stored, and the
        // detail, replacing "generated", names length for TooShort and composition for any other
        // status.
        if (outcome.verdict.status != VerdictStatus::Accepted) {
            if (!options.anyPassword) {
                outcome.result = ResetResult::OutsidePicture;
                return outcome;
            }
            detail = std::string("outside the picture: ") +
                     (outcome.verdict.status == VerdictStatus::TooShort ? "length" : "composition");
        }
        const datetime::DayCount now = storeNow(rdm, actor);
        storeChange(rdm, code, encoded, row->password, now);
        calls::appendEvent(rdm, code, EventKind::Reset, detail, actor, now);
        transaction.commit();
        return outcome;
    });
}

// Only whole numbers from 1 to 1e9 count: 3.0 gives 3, while 0, 2.5, -1, non-finite values and
// non-numbers give none.
std::optional<std::int32_t> attemptLimitOf(const Variant& v) {
    if (!v.isNumber()) return std::nullopt;
    const double d = v.asDouble();
    if (!std::isfinite(d) || d < 1 || d != std::floor(d) || d > 1e9) return std::nullopt;
    return static_cast<std::int32_t>(d);
}

// Blocks whether or not the operator is blocked already; the detail "administrator" sets it apart
// from the automatic block, whose detail counts wrong passwords.
bool blockOperator(TrdmControleSenha& rdm, const std::string& code, const Actor& actor) {
    return calls::write(rdm, [&](store::Transaction& transaction) {
        if (!lockOperator(rdm, code)) return false;
        rdm.acmBloqueiaSenha.setParam(u"P_CDOPERADOR", Variant(code));
        rdm.acmBloqueiaSenha.execute();
        calls::appendEvent(rdm, code, EventKind::Blocked, "administrator", actor,
                           storeNow(rdm, actor));
        transaction.commit();
        return true;
    });
}

bool unblockOperator(TrdmControleSenha& rdm, const std::string& code, const Actor& actor) {
    return calls::write(rdm, [&](store::Transaction& transaction) {
        // An unknown code returns false before anything is written.
        if (!lockOperator(rdm, code)) return false;
        rdm.unblockOperatorRow.setParam(u"P_CDOPERADOR", Variant(code));
        rdm.unblockOperatorRow.execute();
        calls::appendEvent(rdm, code, EventKind::Unblocked, {}, actor, storeNow(rdm, actor));
        transaction.commit();
        return true;
    });
}

void recordRefusal(TrdmControleSenha& rdm, const std::string& code, const std::string& rule,
                   const Actor& actor) {
    calls::write(rdm, [&](store::Transaction& transaction) {
        // The rule is stored as the event's detail; an empty rule becomes null.
        calls::appendEvent(rdm, code, EventKind::Refused, rule, actor, storeNow(rdm, actor));
        transaction.commit();
    });
}

std::int32_t wrongAttemptTally(TrdmControleSenha& rdm, const std::string& code) {
    return calls::read(rdm, [&] { return tally(rdm, code); });
}

Variant::Packet eventTrail(TrdmControleSenha& rdm, const EventFilter& filter) {
    return calls::read(rdm, [&] {
        store::Query& q = rdm.events;
        q.close();
        // Without an operator code, "S" asks for all and the code is empty; since defaults to 0.0,
        // and the limit goes as decimal text, by default the int32 maximum.
        q.setParam(u"P_TODOS", Variant(filter.operatorCode ? "N" : "S"));
        q.setParam(u"P_CDOPERADOR", Variant(filter.operatorCode.value_or(std::string())));
        q.setParam(u"P_DESDE", Variant(filter.since.value_or(0.0)));
        q.setParam(u"P_LIMITE", Variant(std::to_string(filter.limit.value_or(
                                    std::numeric_limits<std::int32_t>::max()))));
        q.open();
        return store::Provider(q).data().asPacket();
    });
}

// ---- the site key's fingerprint ----

ForeignSiteKey::ForeignSiteKey()
    : Failure("this terminal's site key does not belong to this store") {}

// Empty when the store holds no fingerprint row; only the first row is read.
std::optional<std::string> storedFingerprint(TrdmControleSenha& rdm) {
    return calls::read(rdm, [&]() -> std::optional<std::string> {
        store::Query& q = rdm.siteKeyFingerprint;
        q.close();
        q.open();
        if (q.eof()) return std::nullopt;
        std::string fp = q.fieldText(u"DSIMPRESSAO");
        q.close();
        return fp;
    });
}

// The first terminal to run this records its key's fingerprint, and later ones compare. A match
// returns without writing, a difference throws ForeignSiteKey, and only the insert is committed.
void recordFingerprint(TrdmControleSenha& rdm) {
    calls::write(rdm, [&](store::Transaction& transaction) {
        const std::string mine = rdm.criptografa().fingerprint();
        store::Query& q = rdm.siteKeyFingerprint;
        q.close();
        q.open();
        if (!q.eof()) {
            const std::string stored = q.fieldText(u"DSIMPRESSAO");
            q.close();
            if (stored != mine) throw ForeignSiteKey();
            return;
        }
        q.close();
        rdm.insertSiteKeyFingerprint.setParam(u"P_DSIMPRESSAO", Variant(mine));
        rdm.insertSiteKeyFingerprint.execute();
        transaction.commit();
    });
}

// Refreshes the encoding choice, takes this terminal's fingerprint and compares it with the stored
// one. A read failure is reported as an outdated store when needsMigration says so.
void verifySiteKey(TrdmControleSenha& rdm) {
    // The store's encodings as they are now: a form opened again on the same
    // connection encodes as the store says today.
    bool choiceRead = true;
    try {
        // A failure here is held rather than thrown, so the fingerprint read below can still run
        // and an outdated store can be reported.
        calls::read(rdm, [&] { rdm.loadEncodingChoice(); });
    } catch (const Failure&) {
        choiceRead = false;
    }
    std::string mine;
    try {
        mine = rdm.criptografa().fingerprint();
    } catch (...) {
        // Any exception from the fingerprint becomes a Failure through failureOf.
        throw failureOf(rdm, std::current_exception());
    }
    std::optional<std::string> stored;
    try {
        stored = storedFingerprint(rdm);
        if (!choiceRead) throw Failure("the store's encodings cannot be read");
    } catch (const Failure&) {
        bool outdated = false;
        try {
            // An error from the migration check is swallowed, and the original failure is
            // rethrown.
            outdated = store::needsMigration(rdm.adcControleSenha);
        } catch (...) {
        }
        if (!outdated) throw;
        throw Failure("the store " + cp1252::fromUnicode(rdm.adcControleSenha.address()) +
                      " was made by an earlier version of this system; bring it up to date "
                      "with 'controlesenha init'");
    }
    if (!stored) {
        throw Failure("the store " + cp1252::fromUnicode(rdm.adcControleSenha.address()) +
                      " holds no fingerprint of its site key; run 'controlesenha init' on a "
                      "terminal that holds the store's site key");
    }
    if (*stored != mine) throw ForeignSiteKey();
}

bool operatorExists(TrdmControleSenha& rdm, const std::string& code) {
    // A plain read without a lock; it still passes the row's encoding to learnEncodingOf.
    return calls::read(rdm, [&] { return readOperator(rdm, rdm.operatorRow, code).has_value(); });
}

std::int32_t operatorTotal(TrdmControleSenha& rdm) {
    return calls::read(rdm, [&] {
        store::Query& q = rdm.operatorCount;
        q.close();
        q.open();
        const Variant n = q.field(u"NROPERADORES");
        q.close();
        // A null count gives 0.
        return n.isNull() ? 0 : n.asInt();
    });
}

}  // namespace cs::service
