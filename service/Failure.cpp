/*
 * Maps store and host error kinds to the service's failure reasons, builds the texts of the
 * service's own failures, and turns any caught exception into a Failure. A Failure keeps its text
 * as 8-bit and converts it once with cp1252::toUnicode for what(). Both reasonOfError and
 * failureOf sort by dynamic type in the same order: Failure, then store::Error, then
 * host::HostError. Only failureOf builds a new text, through host::ADOExceptionMessage on the
 * module's connection.
 */
#include "service/Failure.h"

#include "host/HostError.h"
#include "host/Qel_morvane.h"
#include "service/PasswordState.h"
#include "service/TrdmControleSenha.h"
#include "store/Cp1252.h"
#include "store/Error.h"

namespace cs::service {
namespace {

// Usage, like any kind value outside the listed cases, leaves the switch and becomes Unexpected.
FailureReason reasonOf(store::Error::Kind kind) noexcept {
    switch (kind) {
        case store::Error::Kind::Connection:
            return FailureReason::StoreUnreachable;
        case store::Error::Kind::Statement:
            return FailureReason::StatementRefused;
        case store::Error::Kind::Encoding:
        case store::Error::Kind::Packet:
        case store::Error::Kind::RecordSet:
            return FailureReason::StoreData;
        case store::Error::Kind::Usage:
            break;
    }
    return FailureReason::Unexpected;
}

// Cryptography leaves the switch as Unexpected. A missing Argon2 is EncodingUnavailable, while
// Argon2 refusing a value is SettingRefused.
FailureReason reasonOf(host::HostError::Kind kind) noexcept {
    switch (kind) {
        case host::HostError::Kind::Configuration:
            return FailureReason::Configuration;
        case host::HostError::Kind::SiteKey:
            return FailureReason::SiteKeyUnusable;
        case host::HostError::Kind::Argon2Unavailable:
            return FailureReason::EncodingUnavailable;
        case host::HostError::Kind::Argon2Refused:
            return FailureReason::SettingRefused;
        case host::HostError::Kind::Cryptography:
            break;
    }
    return FailureReason::Unexpected;
}

}  // namespace

// what() is UTF-8, as every exception text of the system.
Failure::Failure(FailureReason reason, std::string text)
    : std::runtime_error(cp1252::toUnicode(text).toStdString()),
      reason_(reason),
      text_(std::move(text)) {}

// Delegates with Unexpected, so reason() always has a value.
Failure::Failure(std::string text) : Failure(FailureReason::Unexpected, std::move(text)) {}

// Keeps the cause's 8-bit text and appends the note, but the cause's own reason is replaced by
// CommitUnknown.
Failure Failure::commitUnknown(const Failure& cause) {
    return {FailureReason::CommitUnknown,
            cause.text() +
                " (whether the new password was stored is not known: the store could not be "
                "reached again)"};
}

Failure Failure::operatorDisabled(const std::string& code) {
    return {FailureReason::RefusedByPolicy,
            "the operator " + code + " is disabled; an administrator must enable it first"};
}

// This and storeWithoutFingerprint both give NotOurStore, so only the text tells the two cases
// apart.
Failure Failure::outdatedStore(const std::string& address) {
    return {FailureReason::NotOurStore,
            "the store " + address +
                " was made by an earlier version of this system; bring it up to date with "
                "'controlesenha init'"};
}

Failure Failure::storeWithoutFingerprint(const std::string& address) {
    return {FailureReason::NotOurStore,
            "the store " + address +
                " holds no fingerprint of its site key; run 'controlesenha init' on a terminal "
                "that holds the store's site key"};
}

Failure Failure::encodingsUnreadable() {
    return {FailureReason::EncodingUnavailable, "the store's encodings cannot be read"};
}

Failure Failure::argon2Lacking() {
    return {FailureReason::EncodingUnavailable,
            "this store's passwords are encoded with Argon2id, which this terminal's build "
            "lacks; install a build with Argon2 (CONTROLESENHA_ARGON2=ON)"};
}

Failure Failure::encodingUnrecorded(int version) {
    return {FailureReason::EncodingUnavailable,
            "this store's current encoding version " + std::to_string(version) +
                " is not recorded; set it again with 'controlesenha encoding set'"};
}

// kept must be a terminated string; it follows the fixed sentence, e.g. "the web digest" ends the
// text with "; the web digest is left as it is".
Failure Failure::argon2Missing(const char* kept) {
    return {FailureReason::EncodingUnavailable,
            std::string("this build has no Argon2id (built with CONTROLESENHA_ARGON2=OFF); ") +
                kept + " is left as it is"};
}

// The text is why.what() taken word for word, with no words added.
Failure Failure::costRefused(const std::exception& why) {
    return {FailureReason::SettingRefused, why.what()};
}

// most appears in the text only as a decimal number, e.g. 255 gives "the store has used 255
// Argon2id costs".
Failure Failure::versionsUsedUp(int most) {
    return {FailureReason::SettingRefused,
            "the store has used " + std::to_string(most) +
                " Argon2id costs, the most its values can name; set one of them again"};
}

EmptyPassword::EmptyPassword()
    : Failure(FailureReason::RefusedByPolicy, "an empty password is never stored") {}

// position is the index returned by firstUntypable, printed as it is.
UntypablePassword::UntypablePassword(std::size_t position)
    : Failure(FailureReason::RefusedByPolicy,
              "the new password has a character no terminal types, at position " +
                  std::to_string(position)) {}

ForeignSiteKey::ForeignSiteKey()
    : Failure(FailureReason::ForeignSiteKey,
              "this terminal's site key does not belong to this store") {}

// The first matching type wins. nullopt marks any other std::exception, so a caller can tell an
// unclassified failure from Unexpected.
std::optional<FailureReason> reasonOfError(const std::exception& error) noexcept {
    if (const auto* f = dynamic_cast<const Failure*>(&error)) return f->reason();
    if (const auto* e = dynamic_cast<const store::Error*>(&error)) return reasonOf(e->kind());
    if (const auto* e = dynamic_cast<const host::HostError*>(&error)) return reasonOf(e->kind());
    return std::nullopt;
}

// error must not be null, since std::rethrow_exception needs a live exception. Rethrowing it lets
// the catch clauses choose by dynamic type. A Failure comes back as a copy with its reason and
// text unchanged. Any other exception gets its text from ADOExceptionMessage on connection c. An
// exception not derived from std::exception is given the fixed text "unexpected failure".
Failure failureOf(const TrdmControleSenha& rdm, std::exception_ptr error) {
    const store::Connection& c = rdm.adcControleSenha;
    try {
        std::rethrow_exception(error);
    } catch (const Failure& f) {
        return f;
    } catch (const store::Error& e) {
        return {reasonOf(e.kind()), host::ADOExceptionMessage(e, c, {})};
    } catch (const host::HostError& e) {
        return {reasonOf(e.kind()), host::ADOExceptionMessage(e, c, {})};
    } catch (const std::exception& e) {
        return {FailureReason::Unexpected, host::ADOExceptionMessage(e, c, {})};
    } catch (...) {
        return {FailureReason::Unexpected,
                host::ADOExceptionMessage(std::runtime_error("unexpected failure"), c, {})};
    }
}

}  // namespace cs::service
