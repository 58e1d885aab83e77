#pragma once

// Decides when the form's activation handler runs. It runs when the modal
// run begins and whenever the form becomes active again after it lost the
// activation to a window it did not open itself. Closing the form's own
// message box or keyboard re-activates the form, by the window manager or,
// without one, by the form taking the keyboard focus back (and sometimes by
// both); running the handler then would zero the wrong-attempt counter after
// every wrong password (nobody would ever be blocked) and undo the
// keyboard's field move.
namespace cs::dialog {

class ActivationGate {
public:
    // The modal run begins: the caller runs the handler now; the platform's
    // first activation that follows is the same event.
    void modalRunStarting() noexcept { awayToAnother_ = false; }

    // The form opens or has closed a window of its own (message box, keyboard).
    void ownWindowOpening() noexcept { ++own_; }
    void ownWindowClosed() noexcept {
        if (own_ > 0) --own_;
    }
    // A window of the form's own is up: the handler that opened it waits for it.
    [[nodiscard]] bool ownWindowOpen() const noexcept { return own_ > 0; }

    // The form became active: true when the handler is to run, that is when
    // the form is back from another window than its own. A return that
    // happens while a window of its own is up is taken as done.
    [[nodiscard]] bool activated() noexcept {
        const bool back = awayToAnother_ && own_ == 0;
        awayToAnother_ = false;
        return back;
    }
    // The form lost activation: to another window than its own, the next
    // activation is a real return to the form.
    void deactivated() noexcept {
        if (own_ == 0) awayToAnother_ = true;
    }

private:
    int own_ = 0;
    bool awayToAnother_ = false;
};

// Marks the form's own window for as long as the scope lasts.
class OwnWindowScope {
public:
    explicit OwnWindowScope(ActivationGate& gate) noexcept : gate_(gate) {
        gate_.ownWindowOpening();
    }
    ~OwnWindowScope() { gate_.ownWindowClosed(); }
    OwnWindowScope(const OwnWindowScope&) = delete;
    OwnWindowScope& operator=(const OwnWindowScope&) = delete;

private:
    ActivationGate& gate_;
};

}  // namespace cs::dialog
