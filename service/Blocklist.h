#pragma once

#include <string>
#include <string_view>
#include <vector>

// The common-password rule's lookups: a password as the rule compares it,
// the shipped table of common passwords and words, and the personal words
// (the operator's code and name, the administrator's words).
namespace cs::service {

// The forms of a password the rule compares: lower-cased, blanks at either
// end dropped; then the same without its trailing digits (the digits a
// picture demands are most often added at the end: "Senha2024"), when it
// has any and something is left.
struct BlocklistForms {
    std::string whole;
    std::string stem;  // empty when the same as whole, or nothing but digits
};
[[nodiscard]] BlocklistForms blocklistForms(std::string_view password);

// The lower-cased form of a word (8-bit), as the rule and the administrator's
// list keep it.
[[nodiscard]] std::string loweredWord(std::string_view word);

// Whether a lower-cased text is in the shipped table of common passwords
// and words.
[[nodiscard]] bool commonEntry(std::string_view lowered) noexcept;
// How many entries the shipped table holds.
[[nodiscard]] std::size_t commonEntryCount() noexcept;

// Whether the password is a common one: either form in the shipped table.
[[nodiscard]] bool commonPassword(const BlocklistForms& forms) noexcept;

// Whether the password is made of a personal word: either form equal to one
// of the words (lower-cased), or holding one of 3 characters or more. A
// blank-separated word list (a name) is split into its words first.
[[nodiscard]] bool holdsPersonalWord(const BlocklistForms& forms,
                                     const std::vector<std::string>& loweredWords) noexcept;

// The personal words of an operator: the code, and the name and each of its
// blank-separated words of 3 characters or more, lower-cased.
[[nodiscard]] std::vector<std::string> personalWords(std::string_view code, std::string_view name);

}  // namespace cs::service
