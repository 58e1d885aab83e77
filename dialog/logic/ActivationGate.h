#pragma once

// Decides when the form's activation handler runs. It runs when the modal
// run begins and whenever the form becomes active again after a window it
// did not open itself. Closing the form's own message box or keyboard
// re-activates the form on a desktop with a window manager; running the
// handler then would zero the wrong-attempt counter after every wrong
// password (nobody would ever be blocked) and undo the keyboard's field move.
namespace cs::dialog {

class ActivationGate {
public:
    // The modal run begins: the caller runs the handler now; the platform's
    // first activation that follows is the same event.
    void modalRunStarting() noexcept { skipNext_ = true; }

    // The form opens or has closed a window of its own (message box, keyboard).
    void ownWindowOpening() noexcept { ++own_; }
    void ownWindowClosed() noexcept {
        if (own_ > 0) --own_;
        skipNext_ = true;
    }

    // The form became active: true when the handler is to run.
    [[nodiscard]] bool activated() noexcept {
        if (own_ > 0) return false;
        if (skipNext_) {
            skipNext_ = false;
            return false;
        }
        return true;
    }
    // The form lost activation. To another window than its own, the next
    // activation is a real return to the form.
    void deactivated() noexcept {
        if (own_ == 0) skipNext_ = false;
    }

private:
    int own_ = 0;
    bool skipNext_ = false;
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
