#include <unistd.h>

#include <QStringList>
#include <QTextStream>
#include <cstdio>

#include "tools/controlesenha/Cli.h"
#include "tools/controlesenha/Terminal.h"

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
    // Passwords typed at a terminal are asked for, and not echoed.
    cs::cli::TerminalPrompt terminal;
    return cs::cli::run(args, cs::host::HostSettings::fromEnvironment(),
                        {in, out, err, cs::cli::TerminalPrompt::available() ? &terminal : nullptr,
                         isatty(STDOUT_FILENO) == 1});
}
