#include <QCoreApplication>
#include <QTextStream>
#include <cstdio>

#include "tools/controlesenha/Cli.h"
#include "tools/controlesenha/Terminal.h"

// Qt's own warnings (a database driver's "Unable to free statement" after
// the server has gone) are not the tool's: its standard error carries one
// line per failure, the tool's own.
void quiet(QtMsgType, const QMessageLogContext&, const QString&) {}

int main(int argc, char** argv) {
    qInstallMessageHandler(quiet);
    QCoreApplication app(argc, argv);
    QTextStream in(stdin);
    QTextStream out(stdout);
    QTextStream err(stderr);
    // Passwords typed at a terminal are asked for, and not echoed.
    cs::cli::TerminalPrompt terminal;
    return cs::cli::run(app.arguments().mid(1), cs::host::HostSettings::fromEnvironment(),
                        {in, out, err, cs::cli::TerminalPrompt::available() ? &terminal : nullptr});
}
