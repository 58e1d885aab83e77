#pragma once

#include <QStringList>
#include <QTextStream>
#include <string>

#include "host/HostSettings.h"

namespace cs::cli {

// Exit statuses of the tool.
enum Status : int { kOk = 0, kRefused = 1, kError = 2 };

// Passwords typed by a person at a terminal: a prompt, and no echo.
class PasswordPrompt {
public:
    enum class Result { Line, End, NoEightBitForm, TooLong };
    virtual ~PasswordPrompt() = default;
    // Shows the prompt and reads one line without echoing it, straight into
    // password as 8-bit text (the one copy of it the program keeps). The line
    // end is not part of the line. Anything but Line leaves password empty.
    virtual Result read(const QString& prompt, std::string& password) = 0;
};

struct Streams {
    QTextStream& in;
    QTextStream& out;
    QTextStream& err;
    // The terminal standard input is, if it is one: passwords are asked for
    // there, one prompt each; otherwise they are read from in as lines.
    PasswordPrompt* terminal = nullptr;
    // Whether standard output is a terminal: people there read tables.
    bool outputIsTerminal = false;
    // "pt" or "en"; empty: the environment's (LC_ALL, LC_MESSAGES, LANG).
    QString language = {};
};

// Runs one command line (without the program name) against the store the
// settings or --store name. Results go to out (tables at a terminal, JSON
// for scripts: see Output.h); an error is one line on err and the status
// kError. The global options --json and --packet may stand anywhere.
int run(const QStringList& args, const host::HostSettings& settings, Streams io);

}  // namespace cs::cli
