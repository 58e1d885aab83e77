#include <termios.h>
#include <unistd.h>

#include <QStringList>
#include <QTextStream>
#include <cstdio>

#include "tools/controlesenha/Cli.h"

// Passwords typed at a terminal are not echoed.
class NoEcho {
public:
    NoEcho() {
        if (isatty(STDIN_FILENO) && tcgetattr(STDIN_FILENO, &saved_) == 0) {
            termios quiet = saved_;
            quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
            active_ = tcsetattr(STDIN_FILENO, TCSANOW, &quiet) == 0;
        }
    }
    ~NoEcho() {
        if (active_) tcsetattr(STDIN_FILENO, TCSANOW, &saved_);
    }
    NoEcho(const NoEcho&) = delete;
    NoEcho& operator=(const NoEcho&) = delete;

private:
    termios saved_{};
    bool active_ = false;
};

// Qt's own warnings (about the environment, say) are not the tool's: its
// standard error carries one line per failure, the tool's own.
void quiet(QtMsgType, const QMessageLogContext&, const QString&) {}

int main(int argc, char** argv) {
    qInstallMessageHandler(quiet);
    // No QCoreApplication: a command runs no event loop, and making one is a
    // good part of a short command's start-up.
    QStringList args;
    for (int i = 1; i < argc; ++i) args << QString::fromLocal8Bit(argv[i]);
    QTextStream in(stdin);
    QTextStream out(stdout);
    QTextStream err(stderr);
    NoEcho noEcho;
    return cs::cli::run(args, cs::host::HostSettings::fromEnvironment(), {in, out, err});
}
