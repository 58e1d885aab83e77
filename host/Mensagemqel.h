#pragma once

#include <QString>
#include <exception>
#include <string>

#include "host/DllExport.h"
#include "store/Variant.h"

// The host library's message routines. Where a message goes is handed in: a
// modal message box in the dialog (host/ui), standard output in the
// command-line tool, a recorder in tests.
namespace cs::host {

// Message kinds the system uses.
enum TTipoMsg : int { tmAviso = 0, tmErro = 3 };

class CS_DLL_EXPORT MessageSink {
public:
    virtual ~MessageSink() = default;
    // Shows text (Unicode) of a kind; title is empty or the schema identifier.
    virtual void show(const QString& text, int kind, const QString& title) = 0;
};

// Shows an 8-bit text to the operator, the schema identifier (if any) in the title.
CS_DLL_EXPORT void Mensagem(MessageSink& sink, const std::string& text, int kind,
                            const std::string& idEsquema);

// Thrown by MensagemMetodo after it has shown a failure: it ends the caller's
// flow, and the handler boundary swallows it without a second message.
class CS_DLL_EXPORT SilentAbort : public std::exception {
public:
    const char* what() const noexcept override { return "operation aborted after a failure"; }
};

// Shows the failure text (8-bit) of a service call, with the method and
// unit, never the context text, which may describe the operator's input. The
// caller then throws SilentAbort.
CS_DLL_EXPORT void showMethodFailure(MessageSink& sink, const std::string& failureText,
                                     const std::string& method, const std::string& unit,
                                     const std::string& idEsquema);

// Returns the payload of a service result: a data packet, or the empty string
// of an update that went well. A failure text is shown (with the method and
// unit, never the context text, which may describe the operator's input) and
// then SilentAbort is thrown, so the caller never goes on as if it had worked.
// The one place that tells a failure text from a payload.
[[nodiscard]] CS_DLL_EXPORT Variant MensagemMetodo(MessageSink& sink, const Variant& result,
                                                   const std::string& method,
                                                   const std::string& unit,
                                                   const std::string& context,
                                                   const std::string& idEsquema);

}  // namespace cs::host
