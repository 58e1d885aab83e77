#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dialog/logic/View.h"
#include "host/Criptografa.h"
#include "host/Dov_msg.h"
#include "service/PasswordRules.h"
#include "store/DataPacket.h"
#include "store/Variant.h"

// The live checklist of the policy's rules while a new password is typed:
// the service's own rule chain applied to the text at hand, one line per
// rule the policy holds, and whether the confirmation matches. The history
// comparison runs once per new value, against the history last read from the
// store; the verdict at confirmation stays the authority.
namespace cs::dialog {

// What the checklist checks against, as the store said it.
struct ChecklistPolicy {
    service::PictureDemands demands;
    double depth = 0;  // repetition depth; 0 or less: no history rule
    // The longest runs of one character and of a sequence; none: no line.
    std::optional<std::int32_t> longestRun;
    std::optional<std::int32_t> longestSequence;
    // The common-password rule, and its personal words (lower-cased).
    bool commonCheck = false;
    std::vector<std::string> personalWords;
};

class RuleChecklist {
public:
    RuleChecklist() = default;
    ~RuleChecklist();
    RuleChecklist(const RuleChecklist&) = delete;
    RuleChecklist& operator=(const RuleChecklist&) = delete;

    void setPolicy(const ChecklistPolicy& policy);
    // The operator's history packet as the store returned it, newest first;
    // its stored encodings (CDSENHALT) are decoded when first compared.
    void setHistory(Variant::Packet history);
    [[nodiscard]] bool hasHistory() const noexcept { return historyRead_; }
    // The stored encoding of the password in use, which is never a new one.
    void setPasswordInUse(std::string encoded);

    // The lines for a new password and its confirmation (8-bit), in order:
    // length, capitals, digits (each when the picture demands it), the runs
    // of one character and of a sequence (each when limited), common
    // passwords (when the store checks them), history
    // (when the depth asks for it and no value is under a costed encoding:
    // then the verdict at confirmation judges it), confirmation. Texts from
    // the catalogue.
    [[nodiscard]] std::vector<ChecklistLine> lines(std::string_view newPassword,
                                                   std::string_view confirmation,
                                                   const host::Criptografa& crypto,
                                                   const host::TMessages& catalogue);

private:
    [[nodiscard]] bool repeated(std::string_view password, const host::Criptografa& crypto);
    // Whether the store's encoding, the password in use or a history row is costed.
    [[nodiscard]] bool costed(const host::Criptografa& crypto);
    void decodeHistory();
    void forget() noexcept;

    ChecklistPolicy policy_;
    std::optional<Variant::Packet> pendingHistory_;  // not decoded yet
    std::vector<std::string> history_;
    bool historyRead_ = false;
    std::optional<std::string> inUse_;
    // The history comparison of the last new value, and that value.
    std::string cachedValue_;
    bool cachedRepeated_ = false;
    bool cached_ = false;
};

}  // namespace cs::dialog
