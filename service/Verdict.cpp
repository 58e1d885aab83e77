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
    // Built in place: GCC 12 at -O3 takes a copy of a conditionally made
    // variant for one that may be uninitialised.
    Variant::Array array;
    array.reserve(5);
    if (v.status == VerdictStatus::Undecided) {
        array.push_back(Variant::null());
    } else {
        array.emplace_back(statusText(v.status));
    }
    array.emplace_back(v.upperCase);
    array.emplace_back(v.digits);
    array.emplace_back(v.minLength);
    if (v.status == VerdictStatus::Repeated) {
        array.emplace_back(v.depth);
    } else {
        array.emplace_back(0);
    }
    return Variant(std::move(array));
}

}  // namespace cs::service
