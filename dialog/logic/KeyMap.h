#pragma once

#include <QString>
#include <Qt>
#include <cstdint>
#include <optional>

// The form's key handling works on the key codes and modifier set that the
// terminals' keyboards have always produced; these map Qt's keys to them.
namespace cs::dialog {

// Virtual-key codes the handlers name.
namespace vk {
constexpr std::uint16_t Back = 8;
constexpr std::uint16_t Tab = 9;
constexpr std::uint16_t Return = 13;
constexpr std::uint16_t Escape = 27;
constexpr std::uint16_t Space = 32;
constexpr std::uint16_t T = 84;
constexpr std::uint16_t F1 = 112;
constexpr std::uint16_t F4 = 115;
// Keys without a code of their own reach the handlers as this.
constexpr std::uint16_t Other = 255;
}  // namespace vk

// The modifier set: keys, mouse buttons held, double click.
enum ShiftFlag : unsigned {
    ssShift = 1u << 0,
    ssAlt = 1u << 1,
    ssCtrl = 1u << 2,
    ssLeft = 1u << 3,
    ssRight = 1u << 4,
    ssMiddle = 1u << 5,
    ssDouble = 1u << 6,
};
using TShiftState = unsigned;

// The virtual-key code of a Qt key (letters and digits keep their ASCII
// upper-case codes, Enter on the keypad is Enter); vk::Other for the rest.
[[nodiscard]] std::uint16_t virtualKey(int qtKey) noexcept;

// The modifier set of a key event. The keypad and the Meta key are no members.
[[nodiscard]] TShiftState shiftState(Qt::KeyboardModifiers mods, Qt::MouseButtons buttons) noexcept;

// The 8-bit character a key event types, if any. Backspace is 8 whatever the
// text; a key held with Alt (and not AltGr) types nothing, as an Alt chord is
// a command; text without a Windows-1252 form types nothing.
[[nodiscard]] std::optional<char> keyChar(int qtKey, const QString& text,
                                          Qt::KeyboardModifiers mods);

}  // namespace cs::dialog
