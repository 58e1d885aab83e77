#include "tools/controlesenha/Terminal.h"

#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <QByteArray>
#include <array>
#include <cerrno>
#include <csignal>
#include <string>

#include "host/Secret.h"
#include "store/Cp1252.h"

namespace cs::cli {
namespace {

// The terminal's settings before and while echo is off, for the signal handlers.
termios savedSettings{};
termios quietSettings{};
volatile sig_atomic_t echoOff = 0;

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGTSTP};

void restoreAndRaise(int signal);

void handle(int signal, void (*handler)(int), struct sigaction* previous = nullptr) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    sigaction(signal, &action, previous);
}

// Echo back on, then the signal's default action: the end of the program,
// or a stop (Ctrl+Z), after which echo goes off again and the handler is
// back, since the line is still being typed.
void restoreAndRaise(int signal) {
    if (echoOff != 0) tcsetattr(STDIN_FILENO, TCSANOW, &savedSettings);
    handle(signal, SIG_DFL);
    // The handler's own signal is held while it runs: let it through now.
    sigset_t own;
    sigemptyset(&own);
    sigaddset(&own, signal);
    sigprocmask(SIG_UNBLOCK, &own, nullptr);
    raise(signal);
    handle(signal, restoreAndRaise);
    if (echoOff != 0) tcsetattr(STDIN_FILENO, TCSANOW, &quietSettings);
}

// Echo off for one line, and back on whatever happens.
class QuietLine {
public:
    QuietLine() {
        if (tcgetattr(STDIN_FILENO, &savedSettings) != 0) return;
        quietSettings = savedSettings;
        quietSettings.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        quietSettings.c_lflag |= ECHONL;
        for (std::size_t i = 0; i < std::size(kSignals); ++i) {
            handle(kSignals[i], restoreAndRaise, &previous_[i]);
        }
        echoOff = 1;
        // Now, not after the pending output: what was typed ahead stays.
        active_ = tcsetattr(STDIN_FILENO, TCSANOW, &quietSettings) == 0;
    }
    ~QuietLine() {
        if (active_) tcsetattr(STDIN_FILENO, TCSANOW, &savedSettings);
        echoOff = 0;
        if (!active_) return;
        for (std::size_t i = 0; i < std::size(kSignals); ++i) {
            sigaction(kSignals[i], &previous_[i], nullptr);
        }
    }
    QuietLine(const QuietLine&) = delete;
    QuietLine& operator=(const QuietLine&) = delete;

private:
    struct sigaction previous_[std::size(kSignals)]{};
    bool active_ = false;
};

}  // namespace

bool TerminalPrompt::available() noexcept {
    return isatty(STDIN_FILENO) != 0;
}

PasswordPrompt::Result TerminalPrompt::read(const QString& prompt, std::string& password) {
    const QByteArray text = prompt.toLocal8Bit();
    // The typed bytes on the stack, never in a buffer that grows (a grown
    // buffer leaves its old copy behind in freed memory); wiped below.
    std::array<char, 1024> bytes{};
    std::size_t length = 0;
    bool tooLong = false;
    bool ended = false;
    {
        // Echo goes off before the prompt shows: nothing typed after it is echoed.
        QuietLine quiet;
        if (::write(STDERR_FILENO, text.constData(), static_cast<std::size_t>(text.size())) < 0) {
            // No prompt shown; the line is read all the same.
        }
        for (;;) {
            char c = 0;
            const ssize_t n = ::read(STDIN_FILENO, &c, 1);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                ended = length == 0 && !tooLong;
                break;
            }
            if (c == '\n') break;
            if (length < bytes.size()) {
                bytes[length++] = c;
            } else {
                tooLong = true;
            }
        }
    }
    if (length > 0 && bytes[length - 1] == '\r') --length;
    // The terminal's text is UTF-8: straight to 8-bit, no Unicode copy.
    Result result = ended     ? Result::End
                    : tooLong ? Result::TooLong
                    : cp1252::fromUtf8Into(std::string_view(bytes.data(), length), password)
                        ? Result::Line
                        : Result::NoEightBitForm;
    explicit_bzero(bytes.data(), bytes.size());
    if (result != Result::Line) host::wipe(password);
    return result;
}

}  // namespace cs::cli
