#pragma once

#include <array>
#include <cstdint>
#include <string>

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

    std::array<std::string, 5> captions{};
    std::array<Rgb, 3> fills{clGray, clGray, clGray};
    std::array<Rgb, 5> textColours{};
    int closed = 0;
};

}  // namespace cs::dialog
