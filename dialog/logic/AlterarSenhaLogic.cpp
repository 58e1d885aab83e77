#include "dialog/logic/AlterarSenhaLogic.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLocale>
#include <stdexcept>

#include "dialog/logic/MsgPadrao.h"
#include "host/Consiste.h"
#include "host/Criptografa.h"
#include "host/Secret.h"
#include "store/Cp1252.h"

namespace cs::dialog {
namespace {

// Typed passwords rarely outgrow this; reserving it keeps appends from
// leaving copies behind in freed memory.
constexpr std::size_t kBufferReserve = 128;

// Shown in place of a password in the change summary.
constexpr const char* kMask = "********";

int next(int field) {
    return field == 3 ? 1 : field + 1;
}
int previous(int field) {
    return field == 1 ? 3 : field - 1;
}

// The characters a key press may add to a field (Windows-1252 codes).
bool accepted(unsigned char c) {
    return c == 32 || (c >= 44 && c <= 57) || (c >= 65 && c <= 90) || c == 92 || c == 95 ||
           (c >= 97 && c <= 122) || c == 199 || c == 231;
}

QString wide(const std::string& s) {
    return cp1252::toUnicode(s);
}

std::string slotText(const Variant::Array& verdict, std::size_t i) {
    if (i >= verdict.size()) throw std::runtime_error("verdict array too short");
    return verdict[i].toText();
}

}  // namespace

AlterarSenhaLogic::AlterarSenhaLogic(AlterarSenhaView& view, AlterarSenhaDeps deps)
    : msgPadrao(msgPadraoLines()), view_(view), deps_(std::move(deps)) {
    SenhaAtual.reserve(kBufferReserve);
    NovaSenha.reserve(kBufferReserve);
    ConfirmaSenha.reserve(kBufferReserve);
}

AlterarSenhaLogic::~AlterarSenhaLogic() {
    host::wipe(SenhaAtual);
    host::wipe(NovaSenha);
    host::wipe(ConfirmaSenha);
}

std::string AlterarSenhaLogic::MD5(const std::string& s) {
    return host::md5Hex(s);
}

std::string AlterarSenhaLogic::failureText(const std::exception& e) {
    // Exception texts are UTF-8; the message routines take 8-bit text.
    const QString text = QString::fromUtf8(e.what());
    QString safe;
    safe.reserve(text.size());
    for (const QChar c : text) {
        safe.append(cp1252::representable(QStringView(&c, 1)) ? c : QLatin1Char('?'));
    }
    return cp1252::fromUnicode(safe);
}

HandlerResult AlterarSenhaLogic::guarded(const std::function<void()>& handler) noexcept {
    std::string text;
    try {
        handler();
        return HandlerResult::Done;
    } catch (const host::SilentAbort&) {
        return HandlerResult::Aborted;
    } catch (const std::exception& e) {
        try {
            text = failureText(e);
        } catch (...) {
            text = "Falha inesperada.";
        }
    } catch (...) {
        text = "Falha inesperada.";
    }
    try {
        host::Mensagem(deps_.sink, text, host::tmErro, IdEsquema);
    } catch (...) {
        // Nothing is left to tell the operator with; the form stays usable.
    }
    return HandlerResult::Failed;
}

// ---- initialisation and activation ----

void AlterarSenhaLogic::InicializaForm(const Variant* params, int high, const QString& paramFile) {
    if (params == nullptr || high < 0) {
        throw std::invalid_argument("O código do operador não foi informado.");
    }
    CdOperador = params[0].toText();

    deps_.services.connect();

    if (!paramFile.isEmpty() && QFileInfo::exists(paramFile)) {
        cdsParametrosQel.loadFromFile(paramFile);
        CdFilial = cdsParametrosQel.asString(u"CDFILIAL");
        IdEsquema = cdsParametrosQel.asString(u"IDESQUEMA");
        CdPictSenha = cdsParametrosQel.asString(u"CDPICTSENHA");
    }

    const std::string ajustado = host::Ajusta(CdOperador, 12);
    const std::string contexto = ajustado + " " + CdFilial;
    const Variant operador = deps_.services.getValOperador(wide(ajustado), wide(CdFilial));
    cdsOperador.setData(
        host::MensagemMetodo(deps_.sink, operador, "getValOperador", kUnit, contexto, IdEsquema));
    view_.setCaption(Label::CdOperador, cdsOperador.asString(u"CDOPERADOR"));
    view_.setCaption(Label::NmOperador, cdsOperador.asString(u"NMOPERADOR"));
    view_.setCaption(Label::SenhaAtual, {});
    view_.setCaption(Label::NovaSenha, {});
    view_.setCaption(Label::ConfirmaSenha, {});

    // The limit of wrong attempts: the policy row's NRERROSENHA; none (or
    // null) is 0, which never warns or blocks.
    const Variant param = deps_.services.getParamSenha();
    cdsParamSenha.setData(
        host::MensagemMetodo(deps_.sink, param, "getParamSenha", kUnit, {}, IdEsquema));
    NrErroSenha = 0;
    if (!cdsParamSenha.isEmpty()) {
        const Variant& limite = cdsParamSenha.field(u"NRERROSENHA");
        if (limite.isNumber()) NrErroSenha = limite.asDouble();
    }
}

void AlterarSenhaLogic::FormActivate() {
    CampoAtivo = 1;
    NrTentativas = 0;
    VoltaCor();
    mudaCor();
    CampoTeclado = 1;
    SenhaAlterada = false;
}

// ---- fields ----

std::string& AlterarSenhaLogic::buffer(int field) {
    switch (field) {
        case 1:
            return SenhaAtual;
        case 2:
            return NovaSenha;
        case 3:
            return ConfirmaSenha;
        default:
            throw std::logic_error("no such password field");
    }
}

Label AlterarSenhaLogic::maskLabel(int field) {
    return field == 1 ? Label::SenhaAtual : field == 2 ? Label::NovaSenha : Label::ConfirmaSenha;
}

void AlterarSenhaLogic::showMask(int field) {
    view_.setCaption(maskLabel(field),
                     host::Replicate("*", static_cast<int>(buffer(field).size())));
}

void AlterarSenhaLogic::VoltaCor() {
    view_.setTextColor(Label::SenhaAtual, clBlack);
    view_.setTextColor(Label::ConfirmaSenha, clBlack);
    view_.setTextColor(Label::NovaSenha, clBlack);
    view_.setFill(Frame::FundoSenhaAtual, clGray);
    view_.setFill(Frame::FundoNovaSenha, clGray);
    view_.setFill(Frame::FundoConfirmaSenha, clGray);
}

void AlterarSenhaLogic::mudaCor() {
    view_.setTextColor(Label::SenhaAtual, clBlack);
    view_.setTextColor(Label::ConfirmaSenha, clBlack);
    view_.setTextColor(Label::NovaSenha, clBlack);
    switch (CampoAtivo) {
        case 1:
            view_.setTextColor(Label::SenhaAtual, clBlack);
            view_.setFill(Frame::FundoSenhaAtual, clBlack);
            break;
        case 2:
            view_.setTextColor(Label::NovaSenha, clBlack);
            view_.setFill(Frame::FundoNovaSenha, clBlack);
            break;
        case 3:
            view_.setTextColor(Label::ConfirmaSenha, clBlack);
            view_.setFill(Frame::FundoConfirmaSenha, clBlack);
            break;
        default:
            break;
    }
}

void AlterarSenhaLogic::FormKeyDown(std::uint16_t& key, TShiftState shift) {
    if (shift == ssAlt && key == vk::F4) key = 0;
    if (shift == ssAlt && key == vk::T) bldTecladoAlfaClick();
    if (shift == ssCtrl && key == vk::Return) sbtEnterClick();
    if (key == vk::Return) {
        CampoTeclado = next(CampoTeclado);
        CampoAtivo = next(CampoAtivo);
    }
    if (key == vk::Escape) {
        CampoTeclado = previous(CampoTeclado);
        CampoAtivo = previous(CampoAtivo);
    }
    VoltaCor();
    mudaCor();
}

void AlterarSenhaLogic::FormKeyPress(char& key) {
    const auto c = static_cast<unsigned char>(key);
    if (CampoAtivo < 1 || CampoAtivo > 3) return;
    std::string& b = buffer(CampoAtivo);
    if (c == 8) {
        if (!b.empty()) {
            b.back() = '\0';
            b.pop_back();
        }
        showMask(CampoAtivo);
    } else if (accepted(c)) {
        b.push_back(key);
        showMask(CampoAtivo);
    }
}

void AlterarSenhaLogic::sbtSenhaClick() {
    teclado();
}

void AlterarSenhaLogic::bldTecladoAlfaClick() {
    teclado();
}

void AlterarSenhaLogic::teclado() {
    const int k = CampoTeclado;
    if (k >= 1 && k <= 3) {
        QString typed = deps_.teclado(QString(), true, true, 0);
        if (!cp1252::representable(typed)) {
            // Such a password could never be typed again on a terminal.
            host::wipe(typed);
            host::Mensagem(deps_.sink,
                           cp1252::fromUnicode(QCoreApplication::translate(
                               "AlterarSenha",
                               "O texto digitado tem um caractere que não pode fazer parte de "
                               "uma senha. O campo não foi alterado.")),
                           host::tmErro, IdEsquema);
        } else {
            std::string text = cp1252::fromUnicode(typed);
            host::wipe(typed);
            std::string& b = buffer(k);
            host::wipe(b);
            b.reserve(kBufferReserve);
            b.append(text);
            host::wipe(text);
            showMask(k);
            if (!host::EmptyString(view_.caption(maskLabel(k)))) {
                if (k == 1 || k == 2) {
                    ++CampoTeclado;
                    ++CampoAtivo;
                } else {
                    CampoTeclado = 1;
                    CampoAtivo = 1;
                }
            }
        }
    }
    VoltaCor();
    mudaCor();
}

void AlterarSenhaLogic::sbtSairClick() {
    view_.setCaption(Label::CdOperador, {});
    view_.setCaption(Label::NmOperador, {});
    view_.setCaption(Label::SenhaAtual, {});
    view_.setCaption(Label::NovaSenha, {});
    view_.setCaption(Label::ConfirmaSenha, {});
    host::wipe(SenhaAtual);
    host::wipe(NovaSenha);
    host::wipe(ConfirmaSenha);
    SenhaAlterada = false;
    view_.close();
}

// ---- confirm flow ----

void AlterarSenhaLogic::sbtEnterClick() {
    confirma();
}

void AlterarSenhaLogic::bldEnterClick() {
    confirma();
}

void AlterarSenhaLogic::mostra(const char* key, int kind, const std::vector<std::string>& args) {
    host::Mensagem(deps_.sink, host::formatMessage(msgPadrao.Msg(key), args), kind, IdEsquema);
}

std::string AlterarSenhaLogic::changeSummary(datetime::DayCount when) const {
    const QDateTime at = datetime::toQDateTime(when);
    const QLocale locale = QLocale::system();
    const QString stamp = locale.toString(at.date(), QLocale::ShortFormat) + QLatin1Char(' ') +
                          locale.toString(at.time(), QLocale::LongFormat);
    QString safe;
    for (const QChar c : stamp) {
        safe.append(cp1252::representable(QStringView(&c, 1)) ? c : QLatin1Char(' '));
    }
    return CdOperador + "-" + kMask + "-" + kMask + "-" + cp1252::fromUnicode(safe);
}

void AlterarSenhaLogic::confirma() {
    SenhaServices& svc = deps_.services;

    const Variant historico = svc.getControlSenha(wide(CdOperador));
    cdsControlSenha.setData(
        host::MensagemMetodo(deps_.sink, historico, "getControlSenha", kUnit, {}, IdEsquema));

    if (SenhaAtual.empty() && NovaSenha.empty() && ConfirmaSenha.empty()) {
        mostra("Senha_Info", host::tmErro);
        return;
    }

    if (!svc.crypto().SenhaOK(SenhaAtual, cdsOperador.asString(u"CDSENHOPER"))) {
        mostra("Senha_NCad", host::tmErro);
        ++NrTentativas;
        if (NrErroSenha - static_cast<double>(NrTentativas) == 1.0) {
            mostra("Aviso_Bloqueio", host::tmAviso);
        } else if (static_cast<double>(NrTentativas) == NrErroSenha) {
            const Variant r = svc.setBloqueiaSenha(wide(CdOperador));
            (void)host::MensagemMetodo(deps_.sink, r, "setBloqueiaSenha", kUnit, CdOperador,
                                       IdEsquema);
            SenhaAlterada = false;
            view_.close();
        }
        return;
    }

    if (NovaSenha != ConfirmaSenha) {
        mostra("Senha_Dif", host::tmErro);
        return;
    }

    const Variant veredito = svc.getControleSenha(view_.caption(Label::CdOperador), NovaSenha);
    const Variant::Array& v = veredito.asArray();
    if (v.empty()) throw std::runtime_error("empty verdict array");
    const Variant& status = v[0];
    if (status.isNull()) return;
    const std::string s = status.isString() ? status.asString() : std::string();
    if (s == "ERRO_TAMANHO") {
        mostra("Erro_Tam", host::tmErro, {slotText(v, 3)});
        return;
    }
    if (s == "ERRO_REPETE") {
        if (v.size() < 5) throw std::runtime_error("verdict array too short");
        const bool varias = v[4].isNumber() && v[4].asDouble() > 1;
        mostra(varias ? "Erro_Repete" : "Erro_Repete1", host::tmErro, {slotText(v, 4)});
        return;
    }
    if (s == "ERRO") {
        mostra("Erro_MASK", host::tmErro, {slotText(v, 3), slotText(v, 1), slotText(v, 2)});
        return;
    }

    const datetime::DayCount agora = deps_.clock();
    const std::string resumo = changeSummary(agora);
    const host::Criptografa& crypto = svc.crypto();
    const Variant r = svc.setSenhaOperador(
        wide(CdOperador), wide(crypto.CriptoPlus(NovaSenha)), wide(MD5(NovaSenha)),
        wide(crypto.CriptoPlus(SenhaAtual)), deps_.clock(), deps_.clock());
    (void)host::MensagemMetodo(deps_.sink, r, "setSenhaOperador", kUnit, resumo, IdEsquema);
    SenhaAlterada = true;
    view_.close();
}

}  // namespace cs::dialog
