#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// The platform operations the form's logic needs, so that it runs with the
// Qt form or without any window (tests, the command-line tool).
namespace cs::dialog {

// Colours as 0xRRGGBB.
using Rgb = std::uint32_t;
constexpr Rgb clBlack = 0x000000;
constexpr Rgb clGray = 0x808080;

// The labels the logic writes: the operator's code and name and the three
// masked password fields (numbered 1, 2, 3 as the fields).
enum class Label { CdOperador, NmOperador, SenhaAtual, NovaSenha, ConfirmaSenha };
// The frames of the three password fields.
enum class Frame { FundoSenhaAtual, FundoNovaSenha, FundoConfirmaSenha };

// One line of the checklist of the policy's rules: its text (8-bit) and
// whether the password at hand meets it.
struct ChecklistLine {
    std::string text;
    bool met = false;
    bool operator==(const ChecklistLine&) const = default;
};

class AlterarSenhaView {
public:
    virtual ~AlterarSenhaView() = default;
    // Captions are 8-bit (Windows-1252) text, as the form's fields hold them.
    virtual void setCaption(Label label, const std::string& text) = 0;
    [[nodiscard]] virtual std::string caption(Label label) const = 0;
    virtual void setFill(Frame frame, Rgb colour) = 0;
    virtual void setTextColor(Label label, Rgb colour) = 0;
    // Ends the modal run.
    virtual void close() = 0;
    // The checklist of the rules, in the strip between the lower buttons;
    // no lines hide it.
    virtual void setChecklist(const std::vector<ChecklistLine>& lines) = 0;
    // A one-line notice (8-bit) above the checklist, such as a coming
    // expiry; empty hides it.
    virtual void setNotice(const std::string& text) = 0;
    // The form is at work (a confirmation runs): the busy cursor, which
    // gives way while a message waits for the operator.
    virtual void setBusy(bool busy) = 0;
    // Whether the password fields, the keyboard and the confirmation take
    // input; the exit always does.
    virtual void setEntryEnabled(bool enabled) = 0;
    // Tells the operator the password was changed (8-bit text), briefly and
    // without waiting for a tap: the host gets its answer at once after.
    virtual void announceSuccess(const std::string& text) = 0;
};

// A view without a window: holds what was set.
class MemoryView final : public AlterarSenhaView {
public:
    void setCaption(Label label, const std::string& text) override {
        captions[static_cast<std::size_t>(label)] = text;
    }
    [[nodiscard]] std::string caption(Label label) const override {
        return captions[static_cast<std::size_t>(label)];
    }
    void setFill(Frame frame, Rgb colour) override {
        fills[static_cast<std::size_t>(frame)] = colour;
    }
    void setTextColor(Label label, Rgb colour) override {
        textColours[static_cast<std::size_t>(label)] = colour;
    }
    void close() override { ++closed; }
    void setChecklist(const std::vector<ChecklistLine>& lines) override { checklist = lines; }
    void setNotice(const std::string& text) override { notice = text; }
    void setBusy(bool b) override {
        busy = b;
        if (b) ++busySpells;
    }
    void setEntryEnabled(bool enabled) override { entryEnabled = enabled; }
    void announceSuccess(const std::string& text) override { success = text; }

    std::array<std::string, 5> captions{};
    std::array<Rgb, 3> fills{clGray, clGray, clGray};
    std::array<Rgb, 5> textColours{};
    int closed = 0;
    std::vector<ChecklistLine> checklist;
    std::string notice;
    bool busy = false;
    int busySpells = 0;
    bool entryEnabled = true;
    std::string success;
};

}  // namespace cs::dialog
