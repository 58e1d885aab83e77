#pragma once

#include <QString>
#include <QStringList>
#include <string>
#include <vector>

#include "host/DllExport.h"

namespace cs::host {

// A message catalogue: lines of "KEY|text". Msg returns the text of a key.
class CS_DLL_EXPORT TMessages {
public:
    TMessages() = default;
    explicit TMessages(QStringList lines) : lines_(std::move(lines)) {}

    void setLines(QStringList lines) { lines_ = std::move(lines); }
    [[nodiscard]] const QStringList& lines() const noexcept { return lines_; }

    // The text of the first line with that key (8-bit); empty when there is none.
    [[nodiscard]] std::string Msg(const std::string& key) const;

private:
    QStringList lines_;
};

// Fills "%s" and "%S" placeholders from left to right with the arguments.
[[nodiscard]] CS_DLL_EXPORT std::string formatMessage(const std::string& text,
                                                      const std::vector<std::string>& args);

}  // namespace cs::host
