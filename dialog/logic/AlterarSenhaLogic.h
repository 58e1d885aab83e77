#pragma once

#include <QString>
#include <cstdint>
#include <functional>
#include <string>

#include "dialog/logic/KeyMap.h"
#include "dialog/logic/Services.h"
#include "dialog/logic/View.h"
#include "host/Dov_msg.h"
#include "host/Mensagemqel.h"
#include "store/DateTime.h"
#include "store/RecordSet.h"
#include "store/Variant.h"

// The change-password form without its window: the form's state fields and
// every handler, over the platform operations of AlterarSenhaView and the
// services handed in. The Qt form (TfrmAlterarSenha) and the command-line
// tool drive the same code.
namespace cs::dialog {

// The on-screen keyboard routine: initial text, two flags, a number.
using TecladoFn = std::function<QString(const QString&, bool, bool, int)>;

struct AlterarSenhaDeps {
    SenhaServices& services;
    host::MessageSink& sink;
    TecladoFn teclado;
    datetime::Clock clock;
};

// How a handler ended at its boundary.
enum class HandlerResult { Done, Aborted, Failed };

class AlterarSenhaLogic {
public:
    static constexpr const char* kUnit = "Cli_Rev00015";

    AlterarSenhaLogic(AlterarSenhaView& view, AlterarSenhaDeps deps);
    ~AlterarSenhaLogic();
    AlterarSenhaLogic(const AlterarSenhaLogic&) = delete;
    AlterarSenhaLogic& operator=(const AlterarSenhaLogic&) = delete;

    // ---- the form's state, all zero, empty or false at creation ----
    std::int32_t NrTentativas = 0;
    std::int32_t CampoAtivo = 0;
    std::string CdOperador;
    std::string IdEsquema;
    std::string CdPictSenha;
    std::string CdFilial;
    double NrErroSenha = 0;
    std::int32_t CampoTeclado = 0;
    std::string SenhaAtual;
    std::string NovaSenha;
    std::string ConfirmaSenha;
    bool SenhaAlterada = false;

    store::RecordSet cdsOperador;
    store::RecordSet cdsParametrosQel;
    store::RecordSet cdsControlSenha;
    store::RecordSet cdsParamSenha;
    host::TMessages msgPadrao;

    // ---- handlers ----
    // Prepares the form for the operator of params[0] (high: index of the
    // last element). paramFile is the local parameter file; an empty name or
    // a missing file leaves branch, schema and picture empty. Catches nothing.
    void InicializaForm(const Variant* params, int high, const QString& paramFile);
    void FormActivate();
    void FormKeyDown(std::uint16_t& key, TShiftState shift);
    void FormKeyPress(char& key);
    void sbtSenhaClick();
    void bldTecladoAlfaClick();
    void sbtSairClick();
    void sbtEnterClick();
    void bldEnterClick();
    void VoltaCor();
    void mudaCor();
    // The web digest: MD5 over the 8-bit bytes, 32 lower-case hex digits, or
    // empty when it cannot be computed.
    [[nodiscard]] static std::string MD5(const std::string& s);

    // A handler's boundary: runs it, swallows the silent abort that follows
    // a failure already shown, shows any other failure through Mensagem.
    // Never throws; the form stays open.
    HandlerResult guarded(const std::function<void()>& handler) noexcept;

    // The text of a failure, 8-bit, as it is shown to the operator.
    [[nodiscard]] static std::string failureText(const std::exception& e);

    // The change summary handed with the update: operator code, the two
    // passwords masked, and the local date and time, joined by "-". The
    // passwords themselves never leave the form this way.
    [[nodiscard]] std::string changeSummary(datetime::DayCount when) const;

private:
    void confirma();
    void teclado();
    void mostra(const char* key, int kind, const std::vector<std::string>& args = {});
    std::string& buffer(int field);
    [[nodiscard]] static Label maskLabel(int field);
    void showMask(int field);
    AlterarSenhaView& view_;
    AlterarSenhaDeps deps_;
};

}  // namespace cs::dialog
