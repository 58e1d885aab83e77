#pragma once

#include <QString>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dialog/logic/KeyMap.h"
#include "dialog/logic/RuleChecklist.h"
#include "dialog/logic/Services.h"
#include "dialog/logic/View.h"
#include "host/Dov_msg.h"
#include "host/Mensagemqel.h"
#include "service/Failure.h"
#include "store/DateTime.h"
#include "store/RecordSet.h"
#include "store/Variant.h"

// The change-password form without its window: the form's state and every
// handler, over the platform operations of AlterarSenhaView and the services
// handed in. The Qt form (TfrmAlterarSenha) and the command-line tool drive
// the same code.
namespace cs::dialog {

// The three password fields, numbered as the form numbers them; None before
// the form first becomes active.
enum class Field : std::int32_t { None = 0, Current = 1, New = 2, Confirmation = 3 };

// The host's on-screen keyboard routine: initial text, two flags, a number;
// it returns the text typed (empty also when cancelled).
using TecladoFn = std::function<QString(const QString&, bool, bool, int)>;

// What our own on-screen keyboard is asked for one field.
struct KeyboardRequest {
    Field field = Field::None;
    // What the field holds: the keyboard opens with it, shown as stars.
    QString held;
    // Called with the keyboard's text after each of its keys, so that the
    // checklist follows the typing.
    std::function<void(const QString&)> typed;
};
// Our own keyboard: the text accepted, or nothing when it was cancelled.
using KeyboardFn = std::function<std::optional<QString>(const KeyboardRequest&)>;

// Where the detail of a failure goes for the administrator: where it
// happened (a service function or "handler") and its text, UTF-8, never a
// password. Empty: one line on the process's standard error.
using FailureLog = std::function<void(std::string_view where, const std::string& detail)>;

struct AlterarSenhaDeps {
    SenhaServices& services;
    host::MessageSink& sink;
    TecladoFn teclado;
    datetime::Clock clock;
    // When set, the keyboard action uses it instead of teclado: it opens
    // holding the field's text, and its cancel leaves the field as it was.
    KeyboardFn keyboard = {};
    FailureLog log = {};
};

// What the operator is told of a failure: the store's, or the system's.
enum class FailureKind { Store, System };

// Shows a failure as the catalogue's line for its kind, in the operator's
// language, and writes its detail (8-bit, with where it happened) to the log
// for the administrator: the screen never shows a method, a unit or a
// developer's text.
void reportFailure(host::MessageSink& sink, const FailureLog& log, FailureKind kind,
                   std::string_view where, const std::string& detail, const std::string& schema);
// The kind of a service failure: the store's when it could not be reached,
// refused a statement, gave what cannot be read, lost a commit's answer or
// is not a password store; the system's otherwise.
[[nodiscard]] FailureKind kindOf(const service::Failure& f) noexcept;
// The kind and detail of a caught exception.
void reportFailure(host::MessageSink& sink, const FailureLog& log, const std::exception* e,
                   std::string_view where, const std::string& schema);

// How a handler ended at its boundary.
enum class HandlerResult { Done, Aborted, Failed };

class AlterarSenhaLogic {
public:
    static constexpr const char* kUnit = "Cli_Rev00015";

    AlterarSenhaLogic(AlterarSenhaView& view, AlterarSenhaDeps deps);
    ~AlterarSenhaLogic();
    AlterarSenhaLogic(const AlterarSenhaLogic&) = delete;
    AlterarSenhaLogic& operator=(const AlterarSenhaLogic&) = delete;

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
    // A tap or click on a password field makes it the active field, as
    // Enter and Esc do; other values change nothing.
    void campoClick(Field field);
    void sbtEnterClick();
    void bldEnterClick();
    void VoltaCor();
    void mudaCor();
    // A one-line notice above the checklist; empty hides it. The form opens
    // with the password's situation there when it is due for a change.
    void showNotice(std::string_view text);
    // The policy's minutes without a key, a tap or a click after which the
    // form closes itself (QTMINSISINA); none when it is null, 0, negative or
    // not finite.
    [[nodiscard]] std::optional<double> idleMinutes() const noexcept;
    // Those minutes have passed: the form closes as its cross closes it
    // (fields wiped, not changed), and the trail records "idle-closed".
    void idleClose();
    // How long before the idle close the notice line counts down: 30
    // seconds, or a quarter of the idle time when that is shorter.
    [[nodiscard]] std::optional<double> idleWarningSeconds() const noexcept;
    // The count-down's line, seconds left; a key, a tap or a click puts the
    // notice back as it was.
    void showIdleCountdown(int secondsLeft);
    void endIdleCountdown();
    // True when the operator is blocked: the form only shows so and closes.
    [[nodiscard]] bool operatorBlocked() const noexcept { return operatorBlocked_; }
    // Disabled by an administrator (operatorBlocked() holds too).
    [[nodiscard]] bool operatorDisabled() const noexcept { return operatorDisabled_; }
    // The web digest: MD5 over the 8-bit bytes, 32 lower-case hex digits, or
    // empty when it cannot be computed.
    [[nodiscard]] static std::string MD5(const std::string& s);

    // A handler's boundary: runs it, swallows the silent abort that follows
    // a failure already shown, shows any other failure through Mensagem.
    // Never throws; the form stays open.
    HandlerResult guarded(const std::function<void()>& handler) noexcept;

    // The text of a failure, 8-bit, as it goes to the log.
    [[nodiscard]] static std::string failureText(const std::exception& e);

    // The change summary handed with the update: operator code, the two
    // passwords masked, and the local date and time, joined by "-". The
    // passwords themselves never leave the form this way.
    [[nodiscard]] std::string changeSummary(datetime::DayCount when) const;

    // ---- the form's state ----
    // Where typed characters go, and which field the on-screen keyboard fills.
    [[nodiscard]] Field activeField() const noexcept { return activeField_; }
    [[nodiscard]] Field keyboardField() const noexcept { return keyboardField_; }
    // A field's text as typed (8-bit); empty for Field::None.
    [[nodiscard]] const std::string& text(Field field) const;
    // Replaces a field's text and its mask, as the on-screen keyboard does,
    // without moving to another field (the tool fills the fields this way).
    void setText(Field field, std::string_view text);
    // Wrong current passwords as the store counts them (since the operator's
    // last change, reset or unblock), and the count that warns and blocks.
    [[nodiscard]] std::int32_t wrongAttempts() const noexcept { return wrongAttempts_; }
    [[nodiscard]] double attemptLimit() const noexcept { return attemptLimit_; }
    // True once the new password is stored: the entry's result.
    [[nodiscard]] bool passwordChanged() const noexcept { return passwordChanged_; }
    // The operator code as the host gave it, 8-bit, held from the start.
    [[nodiscard]] const std::string& operatorCode() const noexcept { return operatorCode_; }
    // From the local parameter file.
    [[nodiscard]] const std::string& branch() const noexcept { return branch_; }
    [[nodiscard]] const std::string& schema() const noexcept { return schema_; }
    [[nodiscard]] const std::string& localPicture() const noexcept { return localPicture_; }
    // The operator record of the initialisation, and the history of the last
    // confirmation (loaded from its packet when first asked for).
    [[nodiscard]] const store::RecordSet& operatorRecord() const noexcept {
        return operatorRecord_;
    }
    [[nodiscard]] const store::RecordSet& history() const;

private:
    void confirm();
    void blocked();
    void onScreenKeyboard();
    // The checklist follows the fields: shown from the first time field 2 or
    // 3 is active, while password control is on for the operator.
    void refreshChecklist() noexcept;
    void previewChecklist(Field field, const QString& typed) noexcept;
    void showChecklist(std::string_view newPassword, std::string_view confirmation);
    void hideChecklist() noexcept;
    // Whether the checklist applies; what it needs beyond the policy row is
    // read from the store the first time, not while the form starts.
    [[nodiscard]] bool checklistApplies();
    // The notice of a password due for a change; empty for the others.
    [[nodiscard]] std::string noticeOf(const service::PasswordSituation& situation) const;
    void show(const char* key, int kind, const std::vector<std::string>& args = {});
    // Runs a service call; a failure is shown with the call's name and ends
    // the handler silently.
    template <class Call>
    auto call(const char* method, Call&& work) -> decltype(work());
    [[nodiscard]] std::string& buffer(Field field);
    void showMask(Field field);
    void wipeFields() noexcept;

    AlterarSenhaView& view_;
    AlterarSenhaDeps deps_;
    host::TMessages catalogue_;

    std::int32_t wrongAttempts_ = 0;
    Field activeField_ = Field::None;
    std::string operatorCode_;
    std::string schema_;
    std::string localPicture_;
    std::string branch_;
    double attemptLimit_ = 0;
    Field keyboardField_ = Field::None;
    std::string current_;
    std::string newPassword_;
    std::string confirmation_;
    bool passwordChanged_ = false;
    // Blocked when the form opened, or blocked in it: nothing is taken in.
    bool operatorBlocked_ = false;
    bool operatorDisabled_ = false;
    // The notice line as the flow set it, put back after a count-down.
    std::string notice_;
    bool countingDown_ = false;
    // The operator's password as it stood when the form opened.
    std::optional<service::PasswordWindow> passwordWindow_;

    store::RecordSet operatorRecord_;
    store::RecordSet localParameters_;
    // The history as the service sent it; nothing in the flow reads its rows.
    Variant::Packet historyPacket_;
    mutable std::optional<store::RecordSet> history_;

    // The checklist: the policy row of the initialisation, whether control
    // is on for the operator (unknown until first needed; a failure to read
    // it hides the checklist until the next confirmation), and the rules.
    enum class ChecklistState { Unknown, On, Off, Unavailable };
    service::Policy policy_;
    ChecklistState checklistState_ = ChecklistState::Unknown;
    RuleChecklist checklist_;
    bool checklistShown_ = false;
    bool checklistReached_ = false;  // the new password's field was reached
};

}  // namespace cs::dialog
