#pragma once

#include <optional>
#include <string>

#include "service/TrdmControleSenha.h"
#include "store/DateTime.h"
#include "store/Variant.h"

// The operator's row as the password state reads and writes it (inside the
// service only).
namespace cs::service {

// The operator's row as the checks read it.
struct OperatorState {
    std::string password;  // stored encoding
    bool blocked = false;
    bool disabled = false;  // by an administrator: no password of its is changed
};

// Reads the operator's row through q (operatorRow, or its locked form);
// empty when there is no such operator.
[[nodiscard]] std::optional<OperatorState> readOperator(TrdmControleSenha& rdm, store::Query& q,
                                                        const std::string& code);

// The operator's row under its write lock, inside the caller's transaction.
[[nodiscard]] std::optional<OperatorState> lockOperator(TrdmControleSenha& rdm,
                                                        const std::string& code);

// A password as a write stores it.
struct PasswordRowWrite {
    std::string code;
    std::string encoded;                      // the new password's stored encoding
    Variant webDigest;                        // the MD5 column: its text, or null
    std::optional<std::string> saltedDigest;  // the salted web digest, when there is one
    std::string replaced;                     // the password replaced, for the history
    datetime::DayCount rowMoment = 0;         // the row's moment of change
    datetime::DayCount historyMoment = 0;     // the history row's
};

// The one write of a password, inside the caller's transaction: the
// operator's row gets the new encoding, its web digests and the moment, and
// the history a row of the password it replaced.
void writePasswordRow(TrdmControleSenha& rdm, const PasswordRowWrite& write);

}  // namespace cs::service
