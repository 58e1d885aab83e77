#pragma once

#include <QString>
#include <cstdint>
#include <string>

#include "service/Administration.h"
#include "tools/controlesenha/Commands.h"

// What the commands on operators, groups and branches and the import share:
// their values read from the command line or a file, and the one line a
// refusal leaves. Each reader throws UsageError with its line.
namespace cs::cli::admin {

// A group's number: a whole number from 1 to 2147483647.
[[nodiscard]] std::int32_t groupId(const QString& text);
// A name of at most 60 characters, not empty, without control characters.
[[nodiscard]] std::string name(const QString& text, std::size_t width);
// A branch code: 1 to 20 characters, no blanks, controls, quotes or the
// import's separator '|'.
[[nodiscard]] std::string branchCode(const QString& text);
// S or N (either case).
[[nodiscard]] bool controlFlag(const QString& text);

// The refusal's one line (Portuguese in the source, translated), nothing
// when the act was done or changed nothing.
[[nodiscard]] QString refusalText(const service::AdminOutcome& outcome);
// A state as people read it; its English key in JSON.
[[nodiscard]] QString stateLabel(service::PasswordState state);

}  // namespace cs::cli::admin
