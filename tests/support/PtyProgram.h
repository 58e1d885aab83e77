#pragma once
// A program run on a pseudo-terminal, as a person runs it: what it writes
// there, what is typed. Tests that link it need libutil (forkpty).
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <chrono>
#include <vector>

namespace cs::test {

// The tool on a pseudo-terminal: what it writes there, what is typed.
class Terminal {
public:
    Terminal(const QStringList& args, const QStringList& environment,
             const QByteArray& program = QByteArrayLiteral(CS_CONTROLESENHA)) {
        std::vector<QByteArray> argv{program};
        for (const QString& a : args) argv.push_back(a.toLocal8Bit());
        std::vector<QByteArray> env;
        for (const QString& e : environment) env.push_back(e.toLocal8Bit());
        pid_ = forkpty(&master_, nullptr, nullptr, nullptr);
        if (pid_ == 0) {
            std::vector<char*> a, e;
            for (QByteArray& s : argv) a.push_back(s.data());
            for (QByteArray& s : env) e.push_back(s.data());
            a.push_back(nullptr);
            e.push_back(nullptr);
            execve(a[0], a.data(), e.data());
            _exit(127);
        }
    }
    ~Terminal() {
        if (pid_ > 0 && status_ < 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        if (master_ >= 0) close(master_);
    }
    Terminal(const Terminal&) = delete;
    Terminal& operator=(const Terminal&) = delete;

    // Reads until the screen holds the text (or 10 s pass).
    bool waitFor(const QString& text) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!screen_.contains(text)) {
            if (std::chrono::steady_clock::now() > until || !readSome()) return false;
        }
        return true;
    }
    void type(const QByteArray& keys) { (void)::write(master_, keys.constData(), keys.size()); }
    // Reads to the end and waits for the program (10 s at most): its exit
    // status, 128 when a signal ended it, -1 when it still waits.
    int finish() {
        while (readSome()) {
        }
        for (int i = 0; i < 1000; ++i) {
            int status = 0;
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128;
                return status_;
            }
            usleep(10000);
        }
        return -1;
    }
    [[nodiscard]] const QString& screen() const { return screen_; }
    [[nodiscard]] pid_t pid() const noexcept { return pid_; }
    // Whether the terminal echoes what is typed (its settings, read on the master side).
    [[nodiscard]] bool echoes() const {
        termios t{};
        return tcgetattr(master_, &t) == 0 && (t.c_lflag & ECHO) != 0;
    }

private:
    bool readSome() {
        pollfd p{master_, POLLIN, 0};
        if (poll(&p, 1, 3000) <= 0) return false;
        char buffer[512];
        const ssize_t n = ::read(master_, buffer, sizeof buffer);
        if (n <= 0) return false;  // EIO: the program has gone
        screen_ += QString::fromUtf8(buffer, n);
        return true;
    }

    int master_ = -1;
    pid_t pid_ = -1;
    int status_ = -1;
    QString screen_;
};

}  // namespace cs::test
