// The operator's password situation for C callers: the typed situation of
// the service as a C structure, a failure as its text in the caller's buffer.
#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "dialog/logic/AlterarSenhaLogic.h"
#include "package/Package.h"
#include "service/PasswordSituation.h"
#include "service/Srv_rev00015.h"

namespace cs::package {
namespace {

std::int32_t failed(const std::string& text, char* failure, std::int32_t size,
                    std::int32_t result = CS_SITUATION_FAILURE) noexcept {
    if (failure != nullptr && size > 0) {
        const std::size_t n = std::min(text.size(), static_cast<std::size_t>(size) - 1);
        std::memcpy(failure, text.data(), n);
        failure[n] = '\0';
    }
    return result;
}

// The C result of a service failure, from its reason. The interface has one
// result for every failure (its callers tell them apart by the text they
// show), so a reason added later is placed here, not guessed from a text.
std::int32_t resultOf(service::FailureReason reason) noexcept {
    switch (reason) {
        case service::FailureReason::StoreUnreachable:
        case service::FailureReason::StatementRefused:
        case service::FailureReason::StoreData:
        case service::FailureReason::CommitUnknown:
        case service::FailureReason::NotOurStore:
        case service::FailureReason::ForeignSiteKey:
        case service::FailureReason::SiteKeyUnusable:
        case service::FailureReason::Configuration:
        case service::FailureReason::EncodingUnavailable:
        case service::FailureReason::RefusedByPolicy:
        case service::FailureReason::SettingRefused:
        case service::FailureReason::Unexpected:
            break;
    }
    return CS_SITUATION_FAILURE;
}

CsPasswordState toC(service::PasswordState state) noexcept {
    switch (state) {
        case service::PasswordState::Disabled:
            return CS_PS_DISABLED;
        case service::PasswordState::Blocked:
            return CS_PS_BLOCKED;
        case service::PasswordState::MustChange:
            return CS_PS_MUST_CHANGE;
        case service::PasswordState::Expired:
            return CS_PS_EXPIRED;
        case service::PasswordState::Expiring:
            return CS_PS_EXPIRING;
        case service::PasswordState::Valid:
            break;
    }
    return CS_PS_VALID;
}

std::int32_t situation(const CsVariant* code, CsPasswordSituation* out, char* failure,
                       std::int32_t failureSize) noexcept {
    try {
        if (code == nullptr || out == nullptr) {
            throw std::invalid_argument("O código do operador ou a situação não foi informado.");
        }
        const std::string text = fromC(code, 0).front().toText();
        if (text.empty()) throw std::invalid_argument("O código do operador não foi informado.");
        service::TrdmControleSenha& rdm = service::globalDataModule();
        std::optional<service::PasswordSituation> s;
        try {
            s = service::passwordSituation(rdm, text, service::Actor::thisTerminal());
        } catch (const service::Failure& f) {
            return failed(f.text(), failure, failureSize, resultOf(f.reason()));
        }
        if (!s) return CS_SITUATION_NO_OPERATOR;
        *out = CsPasswordSituation{};
        out->state = toC(s->state);
        out->hasDaysLeft = s->daysLeft ? 1 : 0;
        out->daysLeft = s->daysLeft.value_or(0);
        out->hasAttemptsLeft = s->attemptsLeft ? 1 : 0;
        out->attemptsLeft = s->attemptsLeft.value_or(0);
        return CS_SITUATION_OK;
    } catch (const std::exception& e) {
        // Exception texts are UTF-8; the failure text is 8-bit.
        return failed(dialog::AlterarSenhaLogic::failureText(e), failure, failureSize);
    } catch (...) {
        return failed("Falha inesperada.", failure, failureSize);
    }
}

}  // namespace
}  // namespace cs::package

extern "C" {

PKG_REV00015_EXPORT int32_t getSituacaoSenha(const CsVariant* code, CsPasswordSituation* situation,
                                             char* failure, int32_t failureSize) {
    return cs::package::situation(code, situation, failure, failureSize);
}

}  // extern "C"
