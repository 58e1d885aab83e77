// The dialog entry for C callers: the caller's variants in and out, and the
// boundary nothing escapes.
#include <stdexcept>
#include <string>

#include "dialog/Cli_rev00015.h"
#include "host/Mensagemqel.h"
#include "host/ui/MessageBoxSink.h"
#include "package/Package.h"

namespace cs::package {
namespace {

Variant one(const CsVariant& c, std::int32_t index) {
    switch (c.type) {
        case CS_VT_EMPTY:
            return {};
        case CS_VT_NULL:
            return Variant::null();
        case CS_VT_BOOLEAN:
            return Variant(c.value.boolean != 0);
        case CS_VT_INTEGER:
            return Variant(static_cast<std::int32_t>(c.value.integer));
        case CS_VT_FLOAT:
            return Variant(c.value.floating);
        case CS_VT_STRING:
            if (c.value.string.length < 0 ||
                (c.value.string.data == nullptr && c.value.string.length > 0)) {
                throw std::invalid_argument("O parâmetro " + std::to_string(index) +
                                            " é um texto sem conteúdo válido.");
            }
            return Variant(
                std::string(c.value.string.data, static_cast<std::size_t>(c.value.string.length)));
        default:
            throw std::invalid_argument("O parâmetro " + std::to_string(index) +
                                        " tem um tipo desconhecido (" + std::to_string(c.type) +
                                        ").");
    }
}

}  // namespace

std::vector<Variant> fromC(const CsVariant* params, std::int32_t high) {
    if (high < 0) return {};
    if (params == nullptr) {
        throw std::invalid_argument("O código do operador não foi informado.");
    }
    // Only element 0 is read: the entry ignores the others, and a caller's
    // wrong count must not make it read past the array.
    return {one(params[0], 0)};
}

void toC(const Variant& v, CsVariant& out) {
    if (v.type() != Variant::Type::Boolean) return;
    out.type = CS_VT_BOOLEAN;
    out.value.boolean = v.asBool() ? 1 : 0;
}

namespace {

// The operator reads the catalogue's line; the detail goes to stderr.
void showFailure(const std::exception* e) noexcept {
    try {
        host::MessageBoxSink boxes;
        dialog::reportFailure(boxes, {}, e, "CriaAlterarSenha", {});
    } catch (...) {
    }
}

void criaAlterarSenha(const CsVariant* params, std::int32_t high, CsVariant* result) noexcept {
    try {
        // A window needs a widget application on this thread: the host's,
        // or the one the module makes when the host has none.
        if (dialogApplication() == nullptr) return;
        installResources();
        std::vector<Variant> vars;
        try {
            // No array at all is no operator code, which the form says itself.
            if (params != nullptr) vars = fromC(params, high);
        } catch (const std::exception& e) {
            showFailure(&e);
            return;
        }
        Variant out;
        dialog::CriaAlterarSenha(vars.empty() ? nullptr : vars.data(),
                                 static_cast<int>(vars.size()) - 1, out);
        if (result != nullptr) toC(out, *result);
    } catch (const std::exception& e) {
        showFailure(&e);
    } catch (...) {
        showFailure(nullptr);
    }
}

}  // namespace
}  // namespace cs::package

extern "C" {

PKG_REV00015_EXPORT void CriaAlterarSenha(const CsVariant* params, int32_t high,
                                          CsVariant* result) {
    cs::package::criaAlterarSenha(params, high, result);
}

// The same entry under its unit-qualified name, for hosts that bind by it.
PKG_REV00015_EXPORT void criaAlterarSenhaQualified(
    const CsVariant* params, int32_t high,
    CsVariant* result) __asm__("Cli_rev00015.CriaAlterarSenha");
void criaAlterarSenhaQualified(const CsVariant* params, int32_t high, CsVariant* result) {
    cs::package::criaAlterarSenha(params, high, result);
}

}  // extern "C"
