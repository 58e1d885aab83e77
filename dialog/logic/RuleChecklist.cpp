/*
 * Builds the checklist shown while a new password is typed, by running the service's rule
 * functions on the typed text and comparing it with the confirmation. The setters load the policy,
 * the history packet and the password in use, and each one drops the cached history verdict, since
 * any of them can change it. The history packet stays encoded until costed() or repeated() first
 * needs its rows. lines() is called again for each edit, so repeated() keeps its verdict for the
 * last new value and reuses it while that value stays the same.
 */
#include "dialog/logic/RuleChecklist.h"

#include <algorithm>

#include "host/Secret.h"
#include "store/Variant.h"

namespace cs::dialog {
namespace {

// The catalogue keys of the picture rules' lines, in the chain's order.
constexpr const char* kPictureRuleKeys[] = {"Regra_Tam", "Regra_Maiusc", "Regra_Num"};
// Keeps the keys lined up with service::kPictureRules: a rule added to the chain without a key
// here stops the build.
static_assert(std::size(kPictureRuleKeys) == std::size(service::kPictureRules));

// A figure as the messages show it: whole numbers without a fraction.
std::string figure(double d) {
    return Variant(d).toText();
}

}  // namespace

RuleChecklist::~RuleChecklist() {
    // The cache holds a typed new password, so it is wiped rather than left to the string's own
    // destructor.
    forget();
}

void RuleChecklist::forget() noexcept {
    host::wipe(cachedValue_);
    cached_ = false;
}

void RuleChecklist::setPolicy(const ChecklistPolicy& policy) {
    policy_ = policy;
    // A new depth or rule set can change the verdict for the cached value, so it is no longer
    // reused.
    forget();
}

void RuleChecklist::setHistory(Variant::Packet history) {
    pendingHistory_ = std::move(history);
    history_.clear();
    // Set even for an empty packet: hasHistory() reports that a packet was handed over, not that
    // it has rows.
    historyRead_ = true;
    forget();
}

void RuleChecklist::setPasswordInUse(std::string encoded) {
    inUse_ = std::move(encoded);
    // An empty encoding counts as no password in use, so the history rule then compares the
    // history rows alone.
    if (inUse_->empty()) inUse_.reset();
    forget();
}

void RuleChecklist::decodeHistory() {
    if (pendingHistory_) {
        const store::DataPacket history = store::DataPacket::decode(*pendingHistory_);
        // Reset at once, so decoding happens once per packet and later calls only read history_.
        pendingHistory_.reset();
        const int column = history.fieldIndex(u"CDSENHALT");
        // Without a CDSENHALT column history_ stays empty; a null cell becomes an empty string so
        // the rows keep their positions.
        if (column >= 0) {
            history_.reserve(history.rows.size());
            for (const std::vector<Variant>& row : history.rows) {
                const Variant& v = row[static_cast<std::size_t>(column)];
                history_.push_back(v.isNull() ? std::string() : v.toText());
            }
        }
    }
}

bool RuleChecklist::costed(const host::Criptografa& crypto) {
    // Any non-zero version counts as costed. The cheap checks come first, so the packet is decoded
    // only when they find nothing.
    if (crypto.currentVersion() != 0) return true;
    if (inUse_ && host::Criptografa::markedVersion(*inUse_) != 0) return true;
    decodeHistory();
    return std::any_of(history_.begin(), history_.end(), [](const std::string& encoded) {
        return host::Criptografa::markedVersion(encoded) != 0;
    });
}

bool RuleChecklist::repeated(std::string_view password, const host::Criptografa& crypto) {
    // While the operator types the confirmation, the new value stays the same, so each of those
    // keys reuses this verdict instead of comparing again.
    if (cached_ && cachedValue_ == password) return cachedRepeated_;
    decodeHistory();
    std::size_t next = 0;
    // Hands history_ out one row at a time, from index 0 on each call, and nullopt after the last
    // row.
    const service::HistoryRows rows = [&]() -> std::optional<std::string> {
        if (next >= history_.size()) return std::nullopt;
        return history_[next++];
    };
    cachedRepeated_ = service::historyRule(crypto, password, policy_.depth, inUse_, rows) ==
                      service::RuleCode::Repeated;
    // The previous value is wiped before it is overwritten.
    host::wipe(cachedValue_);
    cachedValue_.assign(password);
    cached_ = true;
    return cachedRepeated_;
}

std::vector<ChecklistLine> RuleChecklist::lines(std::string_view newPassword,
                                                std::string_view confirmation,
                                                const host::Criptografa& crypto,
                                                const host::TMessages& catalogue) {
    const service::PictureDemands& d = policy_.demands;
    // Same order as kPictureRules; a figure of 0 or less gives no line. With minLength 8 the line
    // reads "Mínimo de 8 caracteres" and is met when the length rule returns Met.
    const std::int32_t demanded[] = {d.minLength, d.upperCase, d.digits};
    std::vector<ChecklistLine> out;
    out.reserve(8);
    for (std::size_t i = 0; i < std::size(service::kPictureRules); ++i) {
        if (demanded[i] <= 0) continue;
        out.push_back(
            {host::formatMessage(catalogue.Msg(kPictureRuleKeys[i]), {figure(demanded[i])}),
             service::kPictureRules[i](d, newPassword) == service::RuleCode::Met});
    }
    if (policy_.longestRun) {
        out.push_back(
            {host::formatMessage(catalogue.Msg("Regra_Repeticao"), {figure(*policy_.longestRun)}),
             service::runRule(policy_.longestRun, newPassword) == service::RuleCode::Met});
    }
    if (policy_.longestSequence) {
        out.push_back({host::formatMessage(catalogue.Msg("Regra_Sequencia"),
                                           {figure(*policy_.longestSequence)}),
                       service::sequenceRule(policy_.longestSequence, newPassword) ==
                           service::RuleCode::Met});
    }
    if (policy_.commonCheck) {
        // An empty new password never meets this rule, whatever commonRule says.
        out.push_back(
            {catalogue.Msg("Regra_Comum"),
             !newPassword.empty() && service::commonRule(newPassword, policy_.personalWords) ==
                                         service::RuleCode::Met});
    }
    // Under a costed encoding each comparison takes tens of milliseconds: the
    // history is judged by the verdict at confirmation only, never per key.
    if (policy_.depth > 0 && !costed(crypto)) {
        // Depth 1 takes the singular text; depth 3 gives "Diferente das 3 últimas".
        out.push_back({host::formatMessage(
                           catalogue.Msg(policy_.depth > 1 ? "Regra_Repete" : "Regra_Repete1"),
                           {figure(policy_.depth)}),
                       !newPassword.empty() && !repeated(newPassword, crypto)});
    }
    // An empty confirmation never matches, even when the new password is empty too.
    out.push_back(
        {catalogue.Msg("Regra_Conf"), !confirmation.empty() && confirmation == newPassword});
    return out;
}

}  // namespace cs::dialog
