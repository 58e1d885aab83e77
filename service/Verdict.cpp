#include "service/Verdict.h"

namespace cs::service {

const char* statusText(VerdictStatus status) noexcept {
    switch (status) {
        case VerdictStatus::Accepted:
            return "OK";
        case VerdictStatus::TooShort:
            return "ERRO_TAMANHO";
        case VerdictStatus::Composition:
            return "ERRO";
        case VerdictStatus::Repeated:
            return "ERRO_REPETE";
        case VerdictStatus::Undecided:
            break;
    }
    return "";
}

Variant verdictArray(const Verdict& v) {
    const Variant status =
        v.status == VerdictStatus::Undecided ? Variant::null() : Variant(statusText(v.status));
    const Variant depth = v.status == VerdictStatus::Repeated ? Variant(v.depth) : Variant(0);
    return Variant(Variant::Array{status, Variant(v.upperCase), Variant(v.digits),
                                  Variant(v.minLength), depth});
}

}  // namespace cs::service
