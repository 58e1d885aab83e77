#pragma once
// The command-line tool run in the test's process: its arguments, the
// terminal's settings and standard input in, its status and both outputs out.
#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QTextStream>

#include "host/HostSettings.h"
#include "tools/controlesenha/Cli.h"

namespace cs::test {

struct Result {
    int status = -1;
    QString out;
    QString err;
};

// Where the output goes and in which language: by default a pipe, in
// English, as the tests of the tool's scripts' output assume.
struct Seat {
    bool terminal = false;
    const char* language = "en";
};

inline Result cli(const QStringList& args, const host::HostSettings& settings, QString input = {},
                  Seat seat = {}) {
    Result r;
    QTextStream in(&input);
    QTextStream out(&r.out);
    QTextStream err(&r.err);
    r.status = cli::run(args, settings,
                        {in, out, err, nullptr, seat.terminal, QString::fromLatin1(seat.language)});
    out.flush();
    err.flush();
    return r;
}

// A success: status 0, nothing on standard error, one JSON object out.
inline QJsonObject json(const Result& r) {
    EXPECT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_TRUE(r.err.isEmpty()) << r.err.toStdString();
    QJsonParseError e{};
    const QJsonDocument d = QJsonDocument::fromJson(r.out.toUtf8(), &e);
    EXPECT_EQ(e.error, QJsonParseError::NoError) << r.out.toStdString();
    return d.object();
}

// An error: status 2, nothing on standard output, one line on standard error.
inline void expectOneLineError(const Result& r, const char* says) {
    EXPECT_EQ(r.status, 2) << r.out.toStdString();
    EXPECT_TRUE(r.out.isEmpty()) << r.out.toStdString();
    EXPECT_TRUE(r.err.startsWith(QStringLiteral("controlesenha: "))) << r.err.toStdString();
    EXPECT_TRUE(r.err.endsWith(u'\n')) << r.err.toStdString();
    EXPECT_EQ(r.err.count(u'\n'), 1) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(QString::fromUtf8(says), Qt::CaseInsensitive))
        << r.err.toStdString() << " lacks: " << says;
}

}  // namespace cs::test
