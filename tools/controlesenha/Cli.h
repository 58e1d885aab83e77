#pragma once

#include <QStringList>
#include <QTextStream>

#include "host/HostSettings.h"

namespace cs::cli {

// Exit statuses of the tool.
enum Status : int { kOk = 0, kRefused = 1, kError = 2 };

struct Streams {
    QTextStream& in;
    QTextStream& out;
    QTextStream& err;
};

// Runs one command line (without the program name) against the store the
// settings or --store name. Output is JSON on out; an error is one line on
// err and the status kError.
int run(const QStringList& args, const host::HostSettings& settings, Streams io);

}  // namespace cs::cli
