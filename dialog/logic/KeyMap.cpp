/*
 * Translates Qt input into the form's terms: virtualKey turns a Qt key into the form's 16-bit key
 * code, shiftState folds modifiers and mouse buttons into one TShiftState, and keyChar gives the
 * single 8-bit character a key press types, if any.
 */
#include "dialog/logic/KeyMap.h"

#include "store/Cp1252.h"

namespace cs::dialog {

// Letters and digits pass through unchanged, since Qt numbers A to Z and 0 to 9 by their ASCII
// codes.
std::uint16_t virtualKey(int qtKey) noexcept {
    if ((qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) || (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9)) {
        return static_cast<std::uint16_t>(qtKey);
    }
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24) {
        // Function keys map by offset, so Qt::Key_F3 becomes vk::F1 + 2.
        return static_cast<std::uint16_t>(vk::F1 + (qtKey - Qt::Key_F1));
    }
    switch (qtKey) {
        case Qt::Key_Backspace:
            return vk::Back;
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
            return vk::Tab;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return vk::Return;
        case Qt::Key_Escape:
            return vk::Escape;
        case Qt::Key_Space:
            return vk::Space;
        case Qt::Key_Shift:
            return 16;
        case Qt::Key_Control:
            return 17;
        case Qt::Key_Alt:
            return 18;
        case Qt::Key_PageUp:
            return 33;
        case Qt::Key_PageDown:
            return 34;
        case Qt::Key_End:
            return 35;
        case Qt::Key_Home:
            return 36;
        case Qt::Key_Left:
            return 37;
        case Qt::Key_Up:
            return 38;
        case Qt::Key_Right:
            return 39;
        case Qt::Key_Down:
            return 40;
        case Qt::Key_Insert:
            return 45;
        case Qt::Key_Delete:
            return 46;
        // Every key not listed above collapses to vk::Other.
        default:
            return vk::Other;
    }
}

TShiftState shiftState(Qt::KeyboardModifiers mods, Qt::MouseButtons buttons) noexcept {
    TShiftState s = 0;
    if (mods & Qt::ShiftModifier) s |= ssShift;
    if (mods & Qt::AltModifier) s |= ssAlt;
    if (mods & Qt::ControlModifier) s |= ssCtrl;
    if (buttons & Qt::LeftButton) s |= ssLeft;
    if (buttons & Qt::RightButton) s |= ssRight;
    if (buttons & Qt::MiddleButton) s |= ssMiddle;
    return s;
}

std::optional<char> keyChar(int qtKey, const QString& text, Qt::KeyboardModifiers mods) {
    // Backspace types '\b' whatever text Qt attached to it.
    if (qtKey == Qt::Key_Backspace) return '\b';
    // Alt with Ctrl is AltGr on the layouts that type with it.
    if ((mods & Qt::AltModifier) && !(mods & Qt::ControlModifier)) return std::nullopt;
    // Only a one-character text that code page 1252 can hold types. An empty text, as arrow keys
    // give, or two characters yield nothing.
    if (text.size() != 1 || !cp1252::representable(text)) return std::nullopt;
    return cp1252::fromUnicode(text).front();
}

}  // namespace cs::dialog
