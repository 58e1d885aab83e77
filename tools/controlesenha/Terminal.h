#pragma once

#include "tools/controlesenha/Cli.h"

namespace cs::cli {

// The terminal on standard input: prompts go to standard error, and the
// typed line is not echoed (the line end is, as passwd does). Echo comes
// back after each line, and when the program is interrupted or stopped
// while it waits.
class TerminalPrompt final : public PasswordPrompt {
public:
    // True when standard input is a terminal.
    [[nodiscard]] static bool available() noexcept;
    Result read(const QString& prompt, std::string& password) override;
};

}  // namespace cs::cli
