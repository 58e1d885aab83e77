#pragma once

#include <QList>
#include <QString>
#include <QVariant>
#include <optional>
#include <string>
#include <string_view>

#include "service/Operations.h"
#include "service/PictureGrammar.h"
#include "service/Verdict.h"

// The policy in words: a picture's fault, a verdict, what the policy asks of
// an operator. Each made from typed values, in the run's language.
namespace cs::cli {

// A picture's fault in one sentence (the picture grammar's codes, made text
// here only).
[[nodiscard]] QString pictureFaultText(const service::PictureFault& fault);
// The picture an option gives, refused with its fault (a UsageError) unless
// it is well formed.
[[nodiscard]] std::string wellFormedPicture(const QString& option, const QString& picture);

// The rule of a password the verdict refused: "length", "capitals",
// "digits", "history"; empty when it was accepted or undecided.
[[nodiscard]] QString refusedRule(const service::Verdict& v, std::string_view password);
// The verdict as a sentence, with the rule it refused by; control tells
// whether the password was judged at all.
[[nodiscard]] QString verdictSentence(const service::Verdict& v, const QString& rule, bool control);

// Why the policy's rules on a new password apply to an operator, or not.
enum class ControlReason {
    On,           // the policy's flag and the operator's main group's flag are S
    NoPolicy,     // the store holds no policy row
    PolicyOff,    // the policy's flag is not S
    NoMainGroup,  // the operator has no main group: nothing turns control on
    GroupOff,     // the main group's flag is not S
    PolicyOnly,   // no operator named: control is on for operators whose main group has it on
};
[[nodiscard]] const char* controlReasonKey(ControlReason reason) noexcept;

// One line of the explanation: a stable key, its typed value (none: the
// rule is off) and the sentence.
struct PolicyLine {
    QString key;
    QVariant value;
    QString text;
};

// What the policy asks: the control line, then (control on) the rules on a
// new password, then the lifecycle, which holds whatever the control.
// operatorNamed: the explanation is of one operator, whose main group's flag
// is mainGroup (none: no main group); otherwise of the policy alone.
[[nodiscard]] QList<PolicyLine> explainPolicy(const service::Policy& policy, bool operatorNamed,
                                              const std::optional<std::string>& mainGroup);

}  // namespace cs::cli
