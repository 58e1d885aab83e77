#include "dialog/logic/AlterarSenhaLogic.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLocale>
#include <cmath>
#include <cstdio>
#include <stdexcept>

#include "dialog/logic/MsgPadrao.h"
#include "host/Consiste.h"
#include "host/Criptografa.h"
#include "host/Secret.h"
#include "service/Blocklist.h"
#include "service/PasswordRules.h"
#include "service/PasswordState.h"
#include "store/Cp1252.h"
#include "store/DataPacket.h"
#include "store/Error.h"

namespace cs::dialog {
namespace {

// Typed passwords rarely outgrow this; reserving it keeps appends from
// leaving copies behind in freed memory.
constexpr std::size_t kBufferReserve = 128;

// Shown in place of a password in the change summary.
constexpr const char* kMask = "********";

// The Enter and Esc cycles over fields 1, 2, 3, on the fields' numbers.
Field next(Field f) {
    return f == Field::Confirmation ? Field::Current
                                    : static_cast<Field>(static_cast<std::int32_t>(f) + 1);
}
Field previous(Field f) {
    return f == Field::Current ? Field::Confirmation
                               : static_cast<Field>(static_cast<std::int32_t>(f) - 1);
}
bool isPasswordField(Field f) {
    return f == Field::Current || f == Field::New || f == Field::Confirmation;
}

Label maskLabel(Field f) {
    return f == Field::Current ? Label::SenhaAtual
           : f == Field::New   ? Label::NovaSenha
                               : Label::ConfirmaSenha;
}

// A figure of a verdict as a message shows it: whole numbers without a fraction.
std::string figure(double d) {
    return Variant(d).toText();
}

}  // namespace

AlterarSenhaLogic::AlterarSenhaLogic(AlterarSenhaView& view, AlterarSenhaDeps deps)
    : view_(view), deps_(std::move(deps)), catalogue_(msgPadraoLines() + checklistLines()) {
    current_.reserve(kBufferReserve);
    newPassword_.reserve(kBufferReserve);
    confirmation_.reserve(kBufferReserve);
}

AlterarSenhaLogic::~AlterarSenhaLogic() {
    wipeFields();
}

void AlterarSenhaLogic::wipeFields() noexcept {
    host::wipe(current_);
    host::wipe(newPassword_);
    host::wipe(confirmation_);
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

void reportFailure(host::MessageSink& sink, const FailureLog& log, FailureKind kind,
                   std::string_view where, const std::string& detail, const std::string& schema) {
    try {
        const std::string text = cp1252::toUnicode(detail).toStdString();
        if (log) {
            log(where, text);
        } else {
            std::fprintf(stderr, "controlesenha: %s %.*s: %s\n", AlterarSenhaLogic::kUnit,
                         static_cast<int>(where.size()), where.data(), text.c_str());
        }
    } catch (...) {
        // The operator is still told.
    }
    const host::TMessages catalogue(msgPadraoLines());
    host::Mensagem(
        sink,
        host::formatMessage(
            catalogue.Msg(kind == FailureKind::Store ? "Falha_Banco" : "Falha_Sistema"), {}),
        host::tmErro, schema);
}

void reportFailure(host::MessageSink& sink, const FailureLog& log, const std::exception* e,
                   std::string_view where, const std::string& schema) {
    std::string detail = "unknown failure";
    if (e != nullptr) {
        try {
            detail = AlterarSenhaLogic::failureText(*e);
        } catch (...) {
        }
    }
    // A raw store error outside a service call is the store's only when the
    // store itself failed; a parameter file without its fields is the system's.
    const auto* failure = dynamic_cast<const service::Failure*>(e);
    const auto* storeError = dynamic_cast<const store::Error*>(e);
    const bool store =
        failure != nullptr
            ? kindOf(*failure) == FailureKind::Store
            : storeError != nullptr && (storeError->kind() == store::Error::Kind::Connection ||
                                        storeError->kind() == store::Error::Kind::Statement);
    reportFailure(sink, log, store ? FailureKind::Store : FailureKind::System, where, detail,
                  schema);
}

FailureKind kindOf(const service::Failure& f) noexcept {
    switch (f.reason()) {
        case service::FailureReason::StoreUnreachable:
        case service::FailureReason::StatementRefused:
        case service::FailureReason::StoreData:
        case service::FailureReason::CommitUnknown:
        case service::FailureReason::NotOurStore:
            return FailureKind::Store;
        case service::FailureReason::ForeignSiteKey:
        case service::FailureReason::SiteKeyUnusable:
        case service::FailureReason::Configuration:
        case service::FailureReason::EncodingUnavailable:
        case service::FailureReason::RefusedByPolicy:
        case service::FailureReason::SettingRefused:
        case service::FailureReason::Unexpected:
            break;
    }
    return FailureKind::System;
}

HandlerResult AlterarSenhaLogic::guarded(const std::function<void()>& handler) noexcept {
    try {
        try {
            handler();
            return HandlerResult::Done;
        } catch (const host::SilentAbort&) {
            return HandlerResult::Aborted;
        } catch (const std::exception& e) {
            reportFailure(deps_.sink, deps_.log, &e, "handler", schema_);
        } catch (...) {
            reportFailure(deps_.sink, deps_.log, nullptr, "handler", schema_);
        }
    } catch (...) {
        // Nothing is left to tell the operator with; the form stays usable.
    }
    return HandlerResult::Failed;
}

template <class Call>
auto AlterarSenhaLogic::call(const char* method, Call&& work) -> decltype(work()) {
    try {
        return work();
    } catch (const service::Failure& f) {
        reportFailure(deps_.sink, deps_.log, kindOf(f), method, f.text(), schema_);
        throw host::SilentAbort();
    }
}

// ---- state ----

const std::string& AlterarSenhaLogic::text(Field field) const {
    static const std::string none;
    switch (field) {
        case Field::Current:
            return current_;
        case Field::New:
            return newPassword_;
        case Field::Confirmation:
            return confirmation_;
        default:
            return none;
    }
}

std::string& AlterarSenhaLogic::buffer(Field field) {
    switch (field) {
        case Field::Current:
            return current_;
        case Field::New:
            return newPassword_;
        case Field::Confirmation:
            return confirmation_;
        default:
            throw std::logic_error("no such password field");
    }
}

const store::RecordSet& AlterarSenhaLogic::history() const {
    if (!history_) {
        history_.emplace();
        if (!historyPacket_.bytes.isEmpty()) history_->setData(Variant(historyPacket_));
    }
    return *history_;
}

void AlterarSenhaLogic::setText(Field field, std::string_view text) {
    std::string& b = buffer(field);
    host::wipe(b);
    b.reserve(std::max(kBufferReserve, text.size()));
    b.append(text);
    showMask(field);
    refreshChecklist();
}

void AlterarSenhaLogic::showMask(Field field) {
    view_.setCaption(maskLabel(field),
                     host::Replicate("*", static_cast<int>(buffer(field).size())));
}

// ---- initialisation and activation ----

void AlterarSenhaLogic::InicializaForm(const Variant* params, int high, const QString& paramFile) {
    if (params == nullptr || high < 0) {
        show("Operador_Nao_Informado", host::tmErro);
        throw host::SilentAbort();
    }
    operatorCode_ = params[0].toText();

    deps_.services.connect();
    // A terminal whose site key is not the store's would find every password
    // wrong and block whoever tries: it judges none, and says so in the
    // operator's language.
    try {
        deps_.services.verifySiteKey();
    } catch (const service::ForeignSiteKey&) {
        show("Chave_Terminal", host::tmErro);
        throw host::SilentAbort();
    } catch (const service::Failure& f) {
        reportFailure(deps_.sink, deps_.log, kindOf(f), "verifySiteKey", f.text(), schema_);
        throw host::SilentAbort();
    }

    if (!paramFile.isEmpty() && QFileInfo::exists(paramFile)) {
        localParameters_.loadFromFile(paramFile);
        branch_ = localParameters_.asString(u"CDFILIAL");
        schema_ = localParameters_.asString(u"IDESQUEMA");
        localPicture_ = localParameters_.asString(u"CDPICTSENHA");
    }

    // No form for a code that names no operator: nothing to type into.
    passwordWindow_ =
        call("getValOperador", [&] { return deps_.services.openPasswordWindow(operatorCode_); });
    if (!passwordWindow_) {
        show("Operador_Inexistente", host::tmErro, {operatorCode_});
        throw host::SilentAbort();
    }

    // The lookup takes the code in the 12-character form of the store's columns.
    const std::string adjusted = host::Ajusta(operatorCode_, 12);
    operatorRecord_.setData(Variant(
        call("getValOperador", [&] { return deps_.services.operatorRecord(adjusted, branch_); })));
    view_.setCaption(Label::CdOperador, operatorRecord_.asString(u"CDOPERADOR"));
    view_.setCaption(Label::NmOperador, operatorRecord_.asString(u"NMOPERADOR"));
    view_.setCaption(Label::SenhaAtual, {});
    view_.setCaption(Label::NovaSenha, {});
    view_.setCaption(Label::ConfirmaSenha, {});

    // The limit of wrong attempts: the policy row's NRERROSENHA; none (or
    // null) is 0, which never warns or blocks.
    policy_ = call("getParamSenha", [&] { return deps_.services.policy(); });
    attemptLimit_ = policy_.errorLimit.value_or(0);
    // The count kept in the store, since the operator's last change, reset or unblock.
    wrongAttempts_ =
        call("wrongAttempts", [&] { return deps_.services.wrongAttempts(operatorCode_); });

    // Why the change is asked for, when the password is due for one; a
    // blocked operator is told at once, and types nothing in vain.
    const std::optional<service::PasswordSituation> situation =
        call("getSituacaoSenha", [&] { return deps_.services.passwordSituation(operatorCode_); });
    // A disabled operator's form takes nothing in either, as a blocked one's.
    operatorDisabled_ = situation && situation->state == service::PasswordState::Disabled;
    operatorBlocked_ =
        operatorDisabled_ || (situation && situation->state == service::PasswordState::Blocked);
    view_.setEntryEnabled(!operatorBlocked_);
    showNotice(operatorDisabled_  ? host::formatMessage(catalogue_.Msg("Aviso_Desativado"), {})
               : operatorBlocked_ ? host::formatMessage(catalogue_.Msg("Aviso_Bloqueado"), {})
               : situation        ? noticeOf(*situation)
                                  : std::string());
}

std::string AlterarSenhaLogic::noticeOf(const service::PasswordSituation& s) const {
    const auto text = [&](const char* key, const std::vector<std::string>& args = {}) {
        return host::formatMessage(catalogue_.Msg(key), args);
    };
    switch (s.state) {
        case service::PasswordState::Expiring:
            return text("Aviso_Expira", {std::to_string(s.daysLeft.value_or(0))});
        case service::PasswordState::Expired:
            return text("Senha_Expirada");
        case service::PasswordState::MustChange:
            // No date of change: the operator never chose one.
            return text(operatorRecord_.asString(u"DTULTATUSENH").empty() &&
                                !operatorRecord_.isEmpty()
                            ? "Senha_Primeiro_Acesso"
                            : "Senha_Provisoria");
        case service::PasswordState::Disabled:
        case service::PasswordState::Blocked:
        case service::PasswordState::Valid:
            break;
    }
    return {};
}

std::optional<double> AlterarSenhaLogic::idleMinutes() const noexcept {
    const std::optional<double>& m = policy_.idleMinutes;
    if (!m || !std::isfinite(*m) || *m <= 0) return std::nullopt;
    return m;
}

std::optional<double> AlterarSenhaLogic::idleWarningSeconds() const noexcept {
    const std::optional<double> minutes = idleMinutes();
    if (!minutes) return std::nullopt;
    return std::min(30.0, *minutes * 60.0 / 4.0);
}

void AlterarSenhaLogic::showIdleCountdown(int secondsLeft) {
    countingDown_ = true;
    view_.setNotice(host::formatMessage(catalogue_.Msg("Aviso_Inatividade"),
                                        {std::to_string(std::max(secondsLeft, 0))}));
}

void AlterarSenhaLogic::endIdleCountdown() {
    if (!countingDown_) return;
    countingDown_ = false;
    view_.setNotice(notice_);
}

void AlterarSenhaLogic::idleClose() {
    sbtSairClick();
    // The form closes whatever the store says: nobody is there to read a
    // message, and nothing was changed.
    try {
        deps_.services.recordIdleClose(operatorCode_);
    } catch (...) {
    }
}

// The count of wrong attempts is the store's: coming back to the form does not clear it.
void AlterarSenhaLogic::FormActivate() {
    // A blocked operator's form has no field to type into: none is marked.
    activeField_ = operatorBlocked_ ? Field::None : Field::Current;
    VoltaCor();
    mudaCor();
    keyboardField_ = activeField_;
    passwordChanged_ = false;
    refreshChecklist();
}

// ---- fields ----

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
    switch (activeField_) {
        case Field::Current:
            view_.setTextColor(Label::SenhaAtual, clBlack);
            view_.setFill(Frame::FundoSenhaAtual, clBlack);
            break;
        case Field::New:
            view_.setTextColor(Label::NovaSenha, clBlack);
            view_.setFill(Frame::FundoNovaSenha, clBlack);
            break;
        case Field::Confirmation:
            view_.setTextColor(Label::ConfirmaSenha, clBlack);
            view_.setFill(Frame::FundoConfirmaSenha, clBlack);
            break;
        default:
            break;
    }
}

void AlterarSenhaLogic::FormKeyDown(std::uint16_t& key, TShiftState shift) {
    if (shift == ssAlt && key == vk::F4) key = 0;
    // Nothing moves on a blocked operator's form: only its exit works.
    if (operatorBlocked_) return;
    if (shift == ssAlt && key == vk::T) bldTecladoAlfaClick();
    if (shift == ssCtrl && key == vk::Return) sbtEnterClick();
    if (key == vk::Return) {
        keyboardField_ = next(keyboardField_);
        activeField_ = next(activeField_);
    }
    if (key == vk::Escape) {
        keyboardField_ = previous(keyboardField_);
        activeField_ = previous(activeField_);
    }
    VoltaCor();
    mudaCor();
    refreshChecklist();
}

void AlterarSenhaLogic::FormKeyPress(char& key) {
    const auto c = static_cast<unsigned char>(key);
    if (!isPasswordField(activeField_) || operatorBlocked_) return;
    std::string& b = buffer(activeField_);
    if (c == 8) {
        if (!b.empty()) {
            b.back() = '\0';
            b.pop_back();
        }
        showMask(activeField_);
    } else if (host::terminalTypes(c)) {
        b.push_back(key);
        showMask(activeField_);
    }
    refreshChecklist();
}

void AlterarSenhaLogic::sbtSenhaClick() {
    onScreenKeyboard();
}

void AlterarSenhaLogic::bldTecladoAlfaClick() {
    onScreenKeyboard();
}

void AlterarSenhaLogic::onScreenKeyboard() {
    const Field k = keyboardField_;
    if (isPasswordField(k) && !operatorBlocked_) {
        std::optional<QString> typed;
        if (deps_.keyboard) {
            KeyboardRequest request{k, cp1252::toUnicode(buffer(k)),
                                    [this, k](const QString& t) { previewChecklist(k, t); }};
            typed = deps_.keyboard(request);
            host::wipe(request.held);
        } else {
            // The host's own routine gets no password to show: it may not mask it.
            typed = deps_.teclado(QString(), true, true, 0);
        }
        if (!typed) {
            // Cancelled: the field and the indices stay as they were.
        } else if (!cp1252::representable(*typed)) {
            // Such a password could never be typed again on a terminal.
            host::wipe(*typed);
            host::Mensagem(deps_.sink,
                           cp1252::fromUnicode(QCoreApplication::translate(
                               "AlterarSenha",
                               "O texto digitado tem um caractere que não pode fazer parte de "
                               "uma senha. O campo não foi alterado.")),
                           host::tmErro, schema_);
        } else {
            std::string text = cp1252::fromUnicode(*typed);
            host::wipe(*typed);
            setText(k, text);
            host::wipe(text);
            if (!host::EmptyString(view_.caption(maskLabel(k)))) {
                if (k == Field::Current || k == Field::New) {
                    keyboardField_ = next(keyboardField_);
                    activeField_ = next(activeField_);
                } else {
                    keyboardField_ = Field::Current;
                    activeField_ = Field::Current;
                }
            }
        }
    }
    VoltaCor();
    mudaCor();
    refreshChecklist();
}

void AlterarSenhaLogic::sbtSairClick() {
    view_.setCaption(Label::CdOperador, {});
    view_.setCaption(Label::NmOperador, {});
    view_.setCaption(Label::SenhaAtual, {});
    view_.setCaption(Label::NovaSenha, {});
    view_.setCaption(Label::ConfirmaSenha, {});
    wipeFields();
    passwordChanged_ = false;
    hideChecklist();
    view_.close();
}

void AlterarSenhaLogic::campoClick(Field field) {
    if (!isPasswordField(field) || operatorBlocked_) return;
    keyboardField_ = field;
    activeField_ = field;
    VoltaCor();
    mudaCor();
    refreshChecklist();
}

void AlterarSenhaLogic::showNotice(std::string_view text) {
    notice_ = std::string(text);
    countingDown_ = false;
    view_.setNotice(notice_);
}

// ---- the checklist ----

bool AlterarSenhaLogic::checklistApplies() {
    if (checklistState_ == ChecklistState::Unknown) {
        // Control is on only when the policy row and the operator's main
        // group both say so, as the verdict decides it.
        const bool on =
            policy_.controlFlag == "S" && deps_.services.mainGroupFlag(operatorCode_) == "S";
        if (on) {
            ChecklistPolicy rules;
            if (!host::EmptyString(policy_.picture)) {
                rules.demands = service::readPicture(policy_.picture);
            }
            rules.depth = policy_.depth;
            rules.longestRun = policy_.rules.longestRun;
            rules.longestSequence = policy_.rules.longestSequence;
            rules.commonCheck = policy_.rules.commonCheck;
            if (rules.commonCheck) {
                rules.personalWords =
                    service::personalWords(operatorCode_, operatorRecord_.asString(u"NMOPERADOR"));
                for (const std::string& w : policy_.refusedWords) {
                    rules.personalWords.push_back(service::loweredWord(w));
                }
            }
            checklist_.setPolicy(rules);
            // The password in use is never a new one, as the verdict has it.
            checklist_.setPasswordInUse(operatorRecord_.asString(u"CDSENHOPER"));
            if (rules.depth > 0 && !checklist_.hasHistory()) {
                checklist_.setHistory(deps_.services.passwordHistory(operatorCode_, rules.depth));
            }
        }
        checklistState_ = on ? ChecklistState::On : ChecklistState::Off;
    }
    return checklistState_ == ChecklistState::On;
}

void AlterarSenhaLogic::refreshChecklist() noexcept {
    try {
        // Once the new password is reached the checklist stays until the form
        // closes: the operator sees it turn green, also after the keyboard's
        // OK has moved on to another field.
        if (activeField_ == Field::New || activeField_ == Field::Confirmation) {
            checklistReached_ = true;
        }
        if (checklistReached_ && checklistApplies()) {
            showChecklist(newPassword_, confirmation_);
        } else {
            hideChecklist();
        }
    } catch (...) {
        // A guide only: the verdict at confirmation decides, and reports.
        checklistState_ = ChecklistState::Unavailable;
        hideChecklist();
    }
}

void AlterarSenhaLogic::previewChecklist(Field field, const QString& typed) noexcept {
    std::string text;
    try {
        if (field != activeField_ || !checklistApplies()) return;
        text = cp1252::fromUnicode(typed);
        if (field == Field::New) {
            showChecklist(text, confirmation_);
        } else if (field == Field::Confirmation) {
            showChecklist(newPassword_, text);
        }
    } catch (...) {
        checklistState_ = ChecklistState::Unavailable;
        hideChecklist();
    }
    host::wipe(text);
}

void AlterarSenhaLogic::showChecklist(std::string_view newPassword, std::string_view confirmation) {
    view_.setChecklist(
        checklist_.lines(newPassword, confirmation, deps_.services.crypto(), catalogue_));
    checklistShown_ = true;
}

void AlterarSenhaLogic::hideChecklist() noexcept {
    if (!checklistShown_) return;
    checklistShown_ = false;
    try {
        view_.setChecklist({});
    } catch (...) {
    }
}

// ---- confirm flow ----

void AlterarSenhaLogic::sbtEnterClick() {
    if (operatorBlocked_) return;
    confirm();
    refreshChecklist();
}

void AlterarSenhaLogic::bldEnterClick() {
    if (operatorBlocked_) return;
    confirm();
    refreshChecklist();
}

void AlterarSenhaLogic::show(const char* key, int kind, const std::vector<std::string>& args) {
    host::Mensagem(deps_.sink, host::formatMessage(catalogue_.Msg(key), args), kind, schema_);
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
    return operatorCode_ + "-" + kMask + "-" + kMask + "-" + cp1252::fromUnicode(safe);
}

void AlterarSenhaLogic::confirm() {
    using CheckResult = service::CurrentPasswordCheck::Result;
    // Busy for as long as the flow runs, whichever way it ends.
    struct Busy {
        AlterarSenhaView& view;
        explicit Busy(AlterarSenhaView& v) : view(v) { view.setBusy(true); }
        ~Busy() { view.setBusy(false); }
        Busy(const Busy&) = delete;
        Busy& operator=(const Busy&) = delete;
    } busy(view_);
    SenhaServices& svc = deps_.services;

    // The rows the policy's depth compares, not the whole history.
    historyPacket_ =
        call("getControlSenha", [&] { return svc.passwordHistory(operatorCode_, policy_.depth); });
    history_.reset();
    // The checklist compares with the history read last (decoded when it first does).
    checklist_.setHistory(historyPacket_);
    if (checklistState_ == ChecklistState::Unavailable) checklistState_ = ChecklistState::Unknown;

    // Nothing typed is no attempt: it is not counted against the operator.
    if (current_.empty()) {
        show("Senha_Info", host::tmErro);
        return;
    }

    // Judged against the store, not the record of the initialisation: a wrong
    // password is counted there, for every terminal, before anything is shown.
    const service::CurrentPasswordCheck check = call("checkCurrentPassword", [&] {
        return svc.checkCurrentPassword(operatorCode_, current_, passwordWindow_);
    });
    switch (check.result) {
        case CheckResult::Blocked:
            blocked();
            return;
        case CheckResult::NoOperator:
            show("Senha_NCad", host::tmErro);
            return;
        case CheckResult::Wrong:
            show("Senha_NCad", host::tmErro);
            wrongAttempts_ = check.attempts;
            if (check.blocked) {
                // The attempt that blocks says so before the form goes.
                blocked();
                return;
            }
            // Only where the limit really blocks (a whole number of 1 or more).
            if (const std::optional<std::int32_t> limit =
                    service::attemptLimitOf(Variant(attemptLimit_))) {
                showNotice(
                    host::formatMessage(catalogue_.Msg("Aviso_Tentativas"),
                                        {std::to_string(std::max(*limit - check.attempts, 0))}));
            }
            if (check.warned) show("Aviso_Bloqueio", host::tmAviso);
            return;
        case CheckResult::LostRace:
            show("Senha_Concorrente", host::tmErro);
            return;
        case CheckResult::Right:
            break;
    }

    // An empty password opens nothing and is never stored, whatever the policy.
    if (newPassword_.empty()) {
        show("Senha_Info", host::tmErro);
        return;
    }
    // Nor one that the terminal could never type again.
    if (const std::optional<std::size_t> at = service::firstUntypable(newPassword_)) {
        show("Senha_Caractere", host::tmErro, {std::to_string(*at)});
        return;
    }

    if (newPassword_ != confirmation_) {
        show("Senha_Dif", host::tmErro);
        return;
    }

    const service::Verdict verdict = svc.judgePassword(operatorCode_, newPassword_, current_);
    const auto refused = [&](const char* rule) {
        call("recordRefusal", [&] { svc.recordRefusal(operatorCode_, rule); });
    };
    switch (verdict.status) {
        case service::VerdictStatus::Undecided:
            return;
        case service::VerdictStatus::TooShort:
            refused("length");
            show("Erro_Tam", host::tmErro, {figure(verdict.minLength)});
            return;
        case service::VerdictStatus::Repeated:
            refused("repeat");
            show(verdict.depth > 1 ? "Erro_Repete" : "Erro_Repete1", host::tmErro,
                 {figure(verdict.depth)});
            return;
        case service::VerdictStatus::Composition:
            // The refusals of the rules beyond the picture's are "ERRO" to
            // the exported verdict; here each has its own message.
            switch (verdict.rule) {
                case service::RuleCode::LongRun:
                    refused("run");
                    show("Erro_Repeticao", host::tmErro, {figure(verdict.limit)});
                    return;
                case service::RuleCode::LongSequence:
                    refused("sequence");
                    show("Erro_Sequencia", host::tmErro, {figure(verdict.limit)});
                    return;
                case service::RuleCode::Common:
                    refused("common");
                    show("Erro_Comum", host::tmErro);
                    return;
                case service::RuleCode::TooSimilar:
                    refused("different");
                    show("Erro_Diferente", host::tmErro, {figure(verdict.limit)});
                    return;
                case service::RuleCode::RecentlyUsed:
                    refused("recent");
                    show("Erro_Recente", host::tmErro, {figure(verdict.limit)});
                    return;
                case service::RuleCode::TooSoon:
                    refused("too-soon");
                    show("Erro_Cedo", host::tmErro, {figure(verdict.limit)});
                    return;
                default:
                    break;
            }
            refused("composition");
            show("Erro_MASK", host::tmErro,
                 {figure(verdict.minLength), figure(verdict.upperCase), figure(verdict.digits)});
            return;
        case service::VerdictStatus::Accepted:
            break;
    }

    // The current password is checked again inside the change, under the
    // write lock of the operator's row: another terminal may have changed or
    // blocked it since.
    switch (call("setSenhaOperador",
                 [&] { return svc.changePassword(operatorCode_, current_, newPassword_); })) {
        case service::ChangeResult::Changed:
            passwordChanged_ = true;
            view_.announceSuccess(host::formatMessage(catalogue_.Msg("Senha_Alterada"), {}));
            view_.close();
            return;
        case service::ChangeResult::LostRace:
            show("Senha_Concorrente", host::tmErro);
            return;
        case service::ChangeResult::Blocked:
            blocked();
            return;
        case service::ChangeResult::NoOperator:
            show("Senha_NCad", host::tmErro);
            return;
    }
}

// A blocked operator is told so, and the form closes unchanged: only the
// administrator can lift the block.
void AlterarSenhaLogic::blocked() {
    operatorBlocked_ = true;
    show("Operador_Bloqueado", host::tmErro);
    passwordChanged_ = false;
    view_.close();
}

}  // namespace cs::dialog
