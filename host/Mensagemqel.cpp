/*
 * Converts 8-bit texts to Unicode for a handed-in message sink. MensagemMetodo turns a failing
 * service result into a shown error and then SilentAbort.
 */
#include "host/Mensagemqel.h"

#include "store/Cp1252.h"

namespace cs::host {

void Mensagem(MessageSink& sink, const std::string& text, int kind, const std::string& idEsquema) {
    sink.show(cp1252::toUnicode(text), kind, cp1252::toUnicode(idEsquema));
}

void showMethodFailure(MessageSink& sink, const std::string& failureText, const std::string& method,
                       const std::string& unit, const std::string& idEsquema) {
    // Failure "x", method "Get" and unit "U" show "x", a blank line, then "(Get, U)", as an error.
    Mensagem(sink, failureText + "\n\n(" + method + ", " + unit + ")", tmErro, idEsquema);
}

Variant MensagemMetodo(MessageSink& sink, const Variant& result, const std::string& method,
                       const std::string& unit, const std::string& /*context*/,
                       const std::string& idEsquema) {
    // Only a non-empty string is a failure; any other result, the empty string included, passes
    // back unchanged.
    if (result.isString() && !result.asString().empty()) {
        showMethodFailure(sink, result.asString(), method, unit, idEsquema);
        throw SilentAbort();
    }
    return result;
}

}  // namespace cs::host
