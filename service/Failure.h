#pragma once

#include <exception>
#include <optional>
#include <stdexcept>
#include <string>

namespace cs::service {

class TrdmControleSenha;

// Why a service call failed, as its callers tell failures apart (the tool's
// exit status, the C entries' results); the text tells a person.
enum class FailureReason {
    StoreUnreachable,     // the store could not be opened, or its session was lost
    StatementRefused,     // the store refused a statement (a constraint, a time-out, ...)
    StoreData,            // what the store returned cannot be read (a text without an
                          // 8-bit form, a malformed packet, a missing column)
    CommitUnknown,        // a commit was sent, its answer lost, and the store not reached again
    NotOurStore,          // the store lacks this system's tables, is of an earlier version,
                          // or holds no fingerprint of its site key
    ForeignSiteKey,       // this terminal's site key is not the store's
    SiteKeyUnusable,      // this terminal's site key cannot be read or made
    Configuration,        // the host's configuration cannot be read, or is refused
    EncodingUnavailable,  // this terminal cannot compute, or read, the store's encodings
    RefusedByPolicy,      // a password that is never stored: empty, or untypable
    SettingRefused,       // an administrator's setting refused (a cost, no version left)
    Unexpected,           // anything else: a misuse, a library's failure
};

// A lookup or update that failed, as the service reports it: why, and the
// failure text (8-bit), made from the driver's message and the names
// involved, never from a bound value. The exported functions hand the text
// back in place of their result; the form shows it with the name of the call.
// Every text is made in Failure.cpp.
class Failure : public std::runtime_error {
public:
    Failure(FailureReason reason, std::string text);
    // A failure whose reason nobody told (a fake store's, in tests).
    explicit Failure(std::string text);
    [[nodiscard]] FailureReason reason() const noexcept { return reason_; }
    [[nodiscard]] const std::string& text() const noexcept { return text_; }

    // ---- the service's own failures ----
    // A password write whose commit's answer was lost, and whose store could
    // not be reached again to read what it holds.
    [[nodiscard]] static Failure commitUnknown(const Failure& cause);
    // The store (at its address, without a password) was made by an earlier
    // version of this system, or holds no fingerprint of its site key.
    [[nodiscard]] static Failure outdatedStore(const std::string& address);
    // An administrator disabled the operator: no password of its is stored.
    [[nodiscard]] static Failure operatorDisabled(const std::string& code);
    [[nodiscard]] static Failure storeWithoutFingerprint(const std::string& address);
    // The store's encodings cannot be read; this terminal cannot serve them:
    // its build lacks Argon2id, or the store's current version is not recorded.
    [[nodiscard]] static Failure encodingsUnreadable();
    [[nodiscard]] static Failure argon2Lacking();
    [[nodiscard]] static Failure encodingUnrecorded(int version);
    // An encoding or web digest asked of a build without Argon2id; what is
    // kept as it was ("the store's encoding", "the web digest").
    [[nodiscard]] static Failure argon2Missing(const char* kept);
    // Argon2id refused a cost (its own words).
    [[nodiscard]] static Failure costRefused(const std::exception& why);
    // Every version a marked value can name is used.
    [[nodiscard]] static Failure versionsUsedUp(int most);

private:
    FailureReason reason_;
    std::string text_;
};

// The reason of a failure, a store error or a host error, from its type and
// kind (as failureOf takes it); none for any other exception.
[[nodiscard]] std::optional<FailureReason> reasonOfError(const std::exception& error) noexcept;

// The failure of a caught exception on the module's connection, its reason
// from the exception's type and kind.
[[nodiscard]] Failure failureOf(const TrdmControleSenha& rdm, std::exception_ptr error);

}  // namespace cs::service
