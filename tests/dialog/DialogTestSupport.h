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

inline std::ostream& operator<<(std::ostream& os, const Shown& s) {
    return os << "{" << s.text << ", kind " << s.kind << ", title " << s.title.toStdString() << "}";
}

// Answers every message box at once and keeps what it showed.
class RecordingSink final : public host::MessageSink {
public:
    void show(const QString& text, int kind, const QString& title) override {
        shown.push_back({cp1252::fromUnicode(text), kind, title});
        if (onShow) onShow();
    }
    [[nodiscard]] std::vector<std::string> texts() const {
        std::vector<std::string> out;
        for (const Shown& s : shown) out.push_back(s.text);
        return out;
    }
    std::vector<Shown> shown;
    std::function<void()> onShow;
};

// The real services with single calls replaced, to make a store fail or a
// service answer what the store cannot be made to.
class OverridableServices final : public dialog::SenhaServices {
public:
    explicit OverridableServices(dialog::SenhaServices& real) : real_(real) {}

    std::function<Variant()> getValOperadorOverride;
    std::function<Variant()> getControlSenhaOverride;
    std::function<Variant()> getControleSenhaOverride;
    std::function<Variant()> setSenhaOperadorOverride;
    std::function<Variant()> setBloqueiaSenhaOverride;
    std::function<Variant()> getParamSenhaOverride;
    int setSenhaOperadorCalls = 0;
    int getControlSenhaCalls = 0;
    std::vector<std::string> policyCodes;  // operator codes the policy was asked for

    void connect() override { real_.connect(); }
    Variant getValOperador(const QString& c, const QString& f) override {
        return getValOperadorOverride ? getValOperadorOverride() : real_.getValOperador(c, f);
    }
    Variant getControlSenha(const QString& c) override {
        ++getControlSenhaCalls;
        return getControlSenhaOverride ? getControlSenhaOverride() : real_.getControlSenha(c);
    }
    Variant getControleSenha(const std::string& c, const std::string& s) override {
        policyCodes.push_back(c);
        return getControleSenhaOverride ? getControleSenhaOverride() : real_.getControleSenha(c, s);
    }
    Variant setSenhaOperador(const QString& c, const QString& a, const QString& b, const QString& d,
                             datetime::DayCount t1, datetime::DayCount t2) override {
        ++setSenhaOperadorCalls;
        return setSenhaOperadorOverride ? setSenhaOperadorOverride()
                                        : real_.setSenhaOperador(c, a, b, d, t1, t2);
    }
    Variant setBloqueiaSenha(const QString& c) override {
        return setBloqueiaSenhaOverride ? setBloqueiaSenhaOverride() : real_.setBloqueiaSenha(c);
    }
    Variant getParamSenha() override {
        return getParamSenhaOverride ? getParamSenhaOverride() : real_.getParamSenha();
    }
    const host::Criptografa& crypto() override { return real_.crypto(); }

private:
    dialog::SenhaServices& real_;
};

}  // namespace cs::test
