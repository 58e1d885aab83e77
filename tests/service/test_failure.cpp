// A failure's reason comes from what failed (the store's kind of error, the
// host's, the service's own), never from its text, and the text stays the
// one callers have always shown.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <exception>
#include <stdexcept>

#include "host/HostError.h"
#include "service/Failure.h"
#include "service/PasswordState.h"
#include "service/TrdmControleSenha.h"
#include "store/Error.h"

namespace cs::test {
namespace {

using service::FailureReason;

// Every case carries the same message, so only the kind of exception can account for differing
// reasons.
TEST(FailureReason, ComesFromTheKindOfWhatFailed) {
    QTemporaryDir dir;
    // The data module is built on host settings in a fresh temporary directory; the test uses it
    // only as the argument failureOf needs.
    const service::TrdmControleSenha rdm(host::HostSettings::at(dir.path(), dir.path()));
    const auto storeError = [](store::Error::Kind kind) {
        return std::make_exception_ptr(store::Error(kind, QStringLiteral("the driver's words")));
    };
    const auto hostError = [](host::HostError::Kind kind) {
        return std::make_exception_ptr(host::HostError(kind, "the driver's words"));
    };
    // Several kinds share a reason: Encoding, Packet and RecordSet all give StoreData, and Usage,
    // Cryptography and a plain runtime_error all give Unexpected.
    const struct {
        const char* what;
        std::exception_ptr error;
        FailureReason reason;
    } cases[] = {
        {"store not reached", storeError(store::Error::Kind::Connection),
         FailureReason::StoreUnreachable},
        {"statement refused", storeError(store::Error::Kind::Statement),
         FailureReason::StatementRefused},
        {"text without an 8-bit form", storeError(store::Error::Kind::Encoding),
         FailureReason::StoreData},
        {"malformed packet", storeError(store::Error::Kind::Packet), FailureReason::StoreData},
        {"record set misread", storeError(store::Error::Kind::RecordSet), FailureReason::StoreData},
        {"store misused", storeError(store::Error::Kind::Usage), FailureReason::Unexpected},
        {"configuration", hostError(host::HostError::Kind::Configuration),
         FailureReason::Configuration},
        {"site key", hostError(host::HostError::Kind::SiteKey), FailureReason::SiteKeyUnusable},
        {"no Argon2id here", hostError(host::HostError::Kind::Argon2Unavailable),
         FailureReason::EncodingUnavailable},
        {"cost refused", hostError(host::HostError::Kind::Argon2Refused),
         FailureReason::SettingRefused},
        {"cryptography", hostError(host::HostError::Kind::Cryptography), FailureReason::Unexpected},
        {"anything else", std::make_exception_ptr(std::runtime_error("the driver's words")),
         FailureReason::Unexpected},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The same entry point handles store errors, host errors and any other exception, each
        // passed as an exception_ptr.
        const service::Failure f = service::failureOf(rdm, c.error);
        EXPECT_EQ(f.reason(), c.reason);
        // The failure's text must still contain the underlying message, whatever reason is chosen.
        EXPECT_NE(f.text().find("the driver's words"), std::string::npos) << f.text();
    }
    // The service's own failures keep theirs through the same door.
    EXPECT_EQ(service::failureOf(rdm, std::make_exception_ptr(service::ForeignSiteKey())).reason(),
              FailureReason::ForeignSiteKey);
    // An empty password is reported as a policy refusal, not as a failure of its own kind.
    EXPECT_EQ(service::failureOf(rdm, std::make_exception_ptr(service::EmptyPassword())).reason(),
              FailureReason::RefusedByPolicy);
    // commitUnknown wraps another failure, and the wrapper's CommitUnknown reason wins over the
    // wrapped one's.
    EXPECT_EQ(service::failureOf(rdm, std::make_exception_ptr(service::Failure::commitUnknown(
                                          service::Failure("connection lost"))))
                  .reason(),
              FailureReason::CommitUnknown);
}

}  // namespace
}  // namespace cs::test
