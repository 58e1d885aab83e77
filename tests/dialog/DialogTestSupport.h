/*
 * Test helpers for the password-change dialog: a comparable record of each message the form
 * showed, a message sink that records those messages instead of displaying them, and a services
 * wrapper that forwards every call to real services unless a test has set an override. Tests hand
 * the sink and the wrapper to the form. The sink converts each shown text to 8-bit with cp1252, so
 * expectations can be written as the catalogue's byte strings. The wrapper counts selected calls
 * and notes the operator codes the policy was asked for, so tests can check how often, and with
 * what, the form reached the store.
 */
#pragma once

#include <QString>
#include <functional>
#include <string>
#include <vector>

#include "dialog/logic/Services.h"
#include "host/Mensagemqel.h"
#include "store/Cp1252.h"
#include "store/DataPacket.h"

namespace cs::test {

// A message the form showed: 8-bit text as the catalogue holds it, kind, title.
struct Shown {
    std::string text;
    int kind;
    QString title;
    bool operator==(const Shown&) const = default;
};

// Lets gtest failure output print a Shown as its text, kind and title. The title goes through
// toStdString, while the text is printed as the 8-bit bytes it holds.
inline std::ostream& operator<<(std::ostream& os, const Shown& s) {
    return os << "{" << s.text << ", kind " << s.kind << ", title " << s.title.toStdString() << "}";
}

// The catalogue's lines for a failure of the store and of the system, 8-bit.
inline const char* const kStoreFailure =
    "O banco de senhas n\xE3o respondeu como esperado. Tente de novo; se continuar, avise o "
    "administrador do sistema.";
inline const char* const kSystemFailure =
    "O controle de senhas falhou. Avise o administrador do sistema.";

// Answers every message box at once and keeps what it showed.
class RecordingSink final : public host::MessageSink {
public:
    // The message is recorded before onShow runs, so a callback that inspects shown already sees
    // it. The text is stored after cp1252 conversion, so it compares equal to the catalogue's
    // 8-bit strings.
    void show(const QString& text, int kind, const QString& title) override {
        shown.push_back({cp1252::fromUnicode(text), kind, title});
        if (onShow) onShow();
    }
    // Returns only the texts, in the order they were shown, dropping kind and title, for tests
    // that care only about what was said.
    [[nodiscard]] std::vector<std::string> texts() const {
        std::vector<std::string> out;
        for (const Shown& s : shown) out.push_back(s.text);
        return out;
    }
    std::vector<Shown> shown;
    std::function<void()> onShow;
};

// The real services with single calls replaced, to make a store fail or a
// service answer what the store cannot be made to. A failing lookup or update
// throws service::Failure with its text, as the service does.
class OverridableServices final : public dialog::SenhaServices {
public:
    explicit OverridableServices(dialog::SenhaServices& real) : real_(real) {}

    // When an override is set it replaces the real call entirely and ignores the call's arguments;
    // when it is unset, the call goes to the wrapped services.
    std::function<Variant::Packet()> operatorRecordOverride;
    std::function<Variant::Packet()> passwordHistoryOverride;
    std::function<service::Verdict()> judgePasswordOverride;
    std::function<service::ChangeResult()> changePasswordOverride;
    std::function<service::Policy()> policyOverride;
    // The wrapper never resets its counters, so a test that opens several forms reads a running
    // total across all of them.
    int changePasswordCalls = 0;
    std::function<std::string()> mainGroupFlagOverride;
    int passwordHistoryCalls = 0;
    int mainGroupFlagCalls = 0;
    // A code is appended on every judgePassword call before any override runs, so even a throwing
    // override leaves the code recorded.
    std::vector<std::string> policyCodes;  // operator codes the policy was asked for
    std::function<std::optional<service::PasswordSituation>()> passwordSituationOverride;
    int idleCloseCalls = 0;
    bool recordIdleCloseFails = false;

    void connect() override { real_.connect(); }
    void verifySiteKey() override { real_.verifySiteKey(); }
    Variant::Packet operatorRecord(const std::string& c, const std::string& f) override {
        return operatorRecordOverride ? operatorRecordOverride() : real_.operatorRecord(c, f);
    }
    Variant::Packet passwordHistory(const std::string& c, double depth) override {
        // The call is counted before the override runs, so a read that throws still counts as a
        // read.
        ++passwordHistoryCalls;
        return passwordHistoryOverride ? passwordHistoryOverride()
                                       : real_.passwordHistory(c, depth);
    }
    std::int32_t wrongAttempts(const std::string& c) override { return real_.wrongAttempts(c); }
    std::optional<service::PasswordWindow> openPasswordWindow(const std::string& c) override {
        return real_.openPasswordWindow(c);
    }
    service::CurrentPasswordCheck checkCurrentPassword(
        const std::string& c, const std::string& t,
        const std::optional<service::PasswordWindow>& w) override {
        return real_.checkCurrentPassword(c, t, w);
    }
    service::Verdict judgePassword(const std::string& c, const std::string& s,
                                   const std::string& t) override {
        policyCodes.push_back(c);
        return judgePasswordOverride ? judgePasswordOverride() : real_.judgePassword(c, s, t);
    }
    void recordRefusal(const std::string& c, const std::string& rule) override {
        real_.recordRefusal(c, rule);
    }
    service::ChangeResult changePassword(const std::string& c, const std::string& current,
                                         const std::string& fresh) override {
        // The call is counted before either path runs, so a throwing override still raises the
        // count.
        ++changePasswordCalls;
        return changePasswordOverride ? changePasswordOverride()
                                      : real_.changePassword(c, current, fresh);
    }
    service::Policy policy() override { return policyOverride ? policyOverride() : real_.policy(); }
    std::string mainGroupFlag(const std::string& c) override {
        ++mainGroupFlagCalls;
        return mainGroupFlagOverride ? mainGroupFlagOverride() : real_.mainGroupFlag(c);
    }
    const host::Criptografa& crypto() override { return real_.crypto(); }
    std::optional<service::PasswordSituation> passwordSituation(const std::string& c) override {
        return passwordSituationOverride ? passwordSituationOverride() : real_.passwordSituation(c);
    }
    void recordIdleClose(const std::string& c) override {
        // The call is counted first. With recordIdleCloseFails set the wrapper throws the
        // service's own failure type, and the real store is never told of the close.
        ++idleCloseCalls;
        if (recordIdleCloseFails) throw service::Failure("the store has gone");
        real_.recordIdleClose(c);
    }

private:
    // This is held by reference, so the real services must outlive the wrapper.
    dialog::SenhaServices& real_;
};

}  // namespace cs::test
