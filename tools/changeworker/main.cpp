// One terminal changing an operator's password again and again through the
// service, the way the dialog does: look the operator up, then store a new
// password with the replaced one going to the history.
//
//   change_worker CODE TAG --count N [--interval MS] [--guarded CURRENT]
//                                        N changes, MS milliseconds apart;
//                                        one line per change:
//                                        "OK <password>" or "FAIL <text>";
//                                        guarded: as the form stores one,
//                                        the first from the password CURRENT"
//   change_worker CODE TAG --seconds S   changes for S seconds without the
//                                        lookup; prints "changes N failures F"
//   change_worker PREFIX TAG --whole S --pool N [--latencies FILE]
//                                        whole changes as the form makes them
//                                        (the history rows the depth
//                                        compares, current password, verdict,
//                                        guarded change) for
//                                        S seconds, in turn on the operators
//                                        PREFIX00001 to PREFIX<N>; prints
//                                        "changes N failures F" and writes each
//                                        change's time in microseconds to FILE
//
//   change_worker PREFIX TAG --lookups S --pool N
//                                        operator lookups for S seconds, in
//                                        turn on the same operators; prints
//                                        "lookups N failures F"
//   change_worker CODE TAG --race R      R rounds of one whole change of CODE,
//                                        in step with other workers through
//                                        standard input and output: prints
//                                        "ready", waits for a line, opens the
//                                        form's window, prints "opened", waits
//                                        for a line, then confirms from
//                                        password Corrida<r>X to Corrida<r+1>X
//                                        and prints "round <r> <outcome>"
//   --hold S (after --whole or --lookups): the session is then kept open,
//                                        idle, for S seconds ("holding")
//
// The store and the site key come from the host configuration
// (CONTROLESENHA_STORE, CONTROLESENHA_CONFIG_DIR). The passwords are
// TAG-1, TAG-2, ...: test data, printed so the caller can check the store.
#include <unistd.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QStringList>
#include <QThread>
#include <cstdio>
#include <optional>
#include <vector>

#include "host/Consiste.h"
#include "host/Criptografa.h"
#include "service/Operations.h"
#include "service/PasswordState.h"
#include "store/Cp1252.h"
#include "store/DateTime.h"
#include "store/RecordSet.h"

using namespace cs;

namespace {

int usage() {
    std::fputs(
        "usage: change_worker CODE TAG (--count N [--interval MS] [--guarded CURRENT] |\n"
        "                                --seconds S)\n"
        "       change_worker PREFIX TAG --whole S --pool N [--latencies FILE] [--hold S]\n"
        "       change_worker PREFIX TAG --lookups S --pool N [--hold S]\n"
        "       change_worker CODE TAG --race ROUNDS\n",
        stderr);
    return 2;
}

// Whole changes on a pool of operators for `seconds`, as the form makes one:
// the history read, the current password checked against the store, the
// verdict, and the guarded change. Each operator first gets a password of
// this worker's (outside the timing), so the current password is known.
// The exit status as main's.
int wholeChanges(service::TrdmControleSenha& rdm, const QString& prefix, const std::string& tag,
                 double seconds, int pool, const QString& latencyFile) {
    const service::Actor actor = service::Actor::thisTerminal();
    std::vector<std::string> codes;
    std::vector<std::string> current;
    for (int n = 1; n <= pool; ++n) {
        codes.push_back(cp1252::fromUnicode(
            QString(prefix + QStringLiteral("%1").arg(n, 5, 10, QLatin1Char('0')))));
        current.push_back("Inicio" + tag + std::to_string(n));
        if (!service::resetPassword(rdm, codes.back(), current.back(), actor)) {
            std::fprintf(stderr, "change_worker: no operator %s\n", codes.back().c_str());
            return 2;
        }
    }
    const std::string run = std::to_string(::getpid());
    // The policy as the form reads it when it opens.
    const double depth = service::readPolicy(rdm).depth;
    std::vector<qint64> latencies;
    long failures = 0;
    QElapsedTimer clock;
    clock.start();
    for (long i = 1; clock.elapsed() < static_cast<qint64>(seconds * 1000); ++i) {
        const std::size_t k = static_cast<std::size_t>((i - 1) % pool);
        const std::string& code = codes[k];
        // Passes the usual pictures, and no two are alike, also across runs
        // on the same operators (a repeat would be refused by the history).
        const std::string password = "Senha" + tag + run + "x" + std::to_string(i);
        const qint64 start = clock.nsecsElapsed();
        bool ok = false;
        try {
            (void)service::comparedHistory(rdm, code, depth);
            ok = service::checkCurrentPassword(rdm, code, current[k], actor).result ==
                     service::CurrentPasswordCheck::Result::Right &&
                 service::judgePassword(rdm, code, password).status ==
                     service::VerdictStatus::Accepted &&
                 service::changePassword(rdm, code, current[k], password, actor) ==
                     service::ChangeResult::Changed;
        } catch (const std::exception&) {
            // A dropped session is opened anew by the next call.
        }
        if (ok) {
            current[k] = password;
            latencies.push_back((clock.nsecsElapsed() - start) / 1000);
        } else {
            ++failures;
        }
    }
    std::printf("changes %zu failures %ld\n", latencies.size(), failures);
    std::fflush(stdout);
    if (!latencyFile.isEmpty()) {
        QFile f(latencyFile);
        if (!f.open(QIODevice::WriteOnly)) {
            std::fprintf(stderr, "change_worker: cannot write %s\n", qPrintable(latencyFile));
            return 2;
        }
        for (const qint64 us : latencies) f.write(QByteArray::number(us) + '\n');
    }
    return failures == 0 ? 0 : 1;
}

// Operator lookups, as a terminal makes one when an operator logs in, for
// `seconds`, in turn on the operators PREFIX00001 to PREFIX<N>; prints
// "lookups N failures F".
int lookupLoop(service::TrdmControleSenha& rdm, const QString& prefix, double seconds, int pool) {
    std::vector<std::string> codes;
    for (int n = 1; n <= pool; ++n) {
        codes.push_back(host::Ajusta(
            cp1252::fromUnicode(
                QString(prefix + QStringLiteral("%1").arg(n, 5, 10, QLatin1Char('0')))),
            12));
    }
    long done = 0;
    long failures = 0;
    QElapsedTimer clock;
    clock.start();
    for (std::size_t i = 0; clock.elapsed() < static_cast<qint64>(seconds * 1000); ++i) {
        try {
            store::RecordSet op;
            op.setData(Variant(service::operatorRecord(rdm, codes[i % codes.size()], {})));
            if (op.asString(u"CDSENHOPER").empty()) {
                ++failures;
                continue;
            }
            ++done;
        } catch (const std::exception&) {
            ++failures;
        }
    }
    std::printf("lookups %ld failures %ld\n", done, failures);
    std::fflush(stdout);
    return failures == 0 ? 0 : 1;
}

// Waits for the caller's line on standard input; false at its end.
bool awaitLine() {
    char line[64];
    return std::fgets(line, sizeof line, stdin) != nullptr;
}

void say(const std::string& line) {
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

// Rounds of one whole change, every worker of the round with the password
// current when its form opened: exactly one may win each round, and the
// others must be told they lost, never counted as wrong. The exit status as
// main's.
int raceRounds(service::TrdmControleSenha& rdm, const std::string& code, int rounds) {
    using Result = service::CurrentPasswordCheck::Result;
    const service::Actor actor = service::Actor::thisTerminal();
    for (int r = 1; r <= rounds; ++r) {
        const std::string typed = "Corrida" + std::to_string(r) + "X";
        const std::string fresh = "Corrida" + std::to_string(r + 1) + "X";
        say("ready");
        if (!awaitLine()) return 2;
        std::string outcome;
        try {
            const std::optional<service::PasswordWindow> window =
                service::openPasswordWindow(rdm, code);
            say("opened");
            if (!awaitLine()) return 2;
            (void)service::comparedHistory(rdm, code, service::readPolicy(rdm).depth);
            const service::CurrentPasswordCheck check =
                service::checkCurrentPassword(rdm, code, typed, actor, window);
            if (check.result == Result::LostRace) {
                outcome = "lost";
            } else if (check.result != Result::Right) {
                outcome = check.result == Result::Blocked ? "blocked" : "wrong";
            } else if (service::judgePassword(rdm, code, fresh).status !=
                       service::VerdictStatus::Accepted) {
                outcome = "refused";
            } else {
                switch (service::changePassword(rdm, code, typed, fresh, actor)) {
                    case service::ChangeResult::Changed:
                        outcome = "changed";
                        break;
                    case service::ChangeResult::LostRace:
                        outcome = "lost";
                        break;
                    case service::ChangeResult::Blocked:
                        outcome = "blocked";
                        break;
                    case service::ChangeResult::NoOperator:
                        outcome = "no-operator";
                        break;
                }
            }
        } catch (const std::exception& e) {
            outcome = std::string("failed ") + e.what();
        }
        say("round " + std::to_string(r) + " " + outcome);
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    const bool lookups = args.size() >= 4 && args[2] == QLatin1String("--lookups");
    if (args.size() >= 4 && (lookups || args[2] == QLatin1String("--whole"))) {
        bool ok = false;
        const double seconds = args[3].toDouble(&ok);
        int pool = 0;
        double hold = 0;
        QString latencyFile;
        for (qsizetype i = 4; ok && i + 1 < args.size(); i += 2) {
            if (args[i] == QLatin1String("--pool")) {
                pool = args[i + 1].toInt(&ok);
            } else if (args[i] == QLatin1String("--latencies")) {
                latencyFile = args[i + 1];
            } else if (args[i] == QLatin1String("--hold")) {
                hold = args[i + 1].toDouble(&ok);
            } else {
                ok = false;
            }
        }
        if (!ok || args.size() % 2 != 0 || seconds <= 0 || pool <= 0 || hold < 0) return usage();
        try {
            service::TrdmControleSenha rdm(host::HostSettings::fromEnvironment());
            rdm.adcControleSenha.setConnected(true);
            const int status = lookups ? lookupLoop(rdm, args[0], seconds, pool)
                                       : wholeChanges(rdm, args[0], cp1252::fromUnicode(args[1]),
                                                      seconds, pool, latencyFile);
            if (hold > 0) {
                // An idle terminal: the session stays open, its statements prepared.
                std::printf("holding\n");
                std::fflush(stdout);
                QThread::msleep(static_cast<unsigned long>(hold * 1000));
            }
            return status;
        } catch (const std::exception& e) {
            std::fprintf(stderr, "change_worker: %s\n", e.what());
            return 2;
        }
    }
    if (args.size() == 4 && args[2] == QLatin1String("--race")) {
        bool ok = false;
        const int rounds = args[3].toInt(&ok);
        if (!ok || rounds <= 0) return usage();
        try {
            service::TrdmControleSenha rdm(host::HostSettings::fromEnvironment());
            rdm.adcControleSenha.setConnected(true);
            return raceRounds(rdm, cp1252::fromUnicode(args[0]), rounds);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "change_worker: %s\n", e.what());
            return 2;
        }
    }
    if (args.size() < 4 || args.size() % 2 != 0) return usage();
    const QString code = args[0];
    const std::string tag = cp1252::fromUnicode(args[1]);
    bool ok = false;
    const double amount = args[3].toDouble(&ok);
    const bool timed = args[2] == QLatin1String("--seconds");
    if (!ok || amount <= 0 || (!timed && args[2] != QLatin1String("--count"))) return usage();
    unsigned long interval = 0;
    std::optional<std::string> guardedFrom;
    for (qsizetype i = 4; i + 1 < args.size(); i += 2) {
        if (timed) return usage();
        if (args[i] == QLatin1String("--interval")) {
            interval = args[i + 1].toULong(&ok);
            if (!ok) return usage();
        } else if (args[i] == QLatin1String("--guarded")) {
            guardedFrom = cp1252::fromUnicode(args[i + 1]);
        } else {
            return usage();
        }
    }

    try {
        service::TrdmControleSenha rdm(host::HostSettings::fromEnvironment());
        rdm.adcControleSenha.setConnected(true);
        const host::Criptografa& crypto = rdm.criptografa();
        const std::string code8 = cp1252::fromUnicode(code);
        const std::string padded = host::Ajusta(code8, 12);

        std::string current;
        long changes = 0;
        long failures = 0;
        QElapsedTimer clock;
        clock.start();
        for (long i = 1;; ++i) {
            if (timed ? clock.elapsed() >= static_cast<qint64>(amount * 1000)
                      : i > static_cast<long>(amount)) {
                break;
            }
            const std::string password = tag + "-" + std::to_string(i);
            const std::string encoded = crypto.CriptoPlus(password);
            std::string text;
            try {
                if (guardedFrom) {
                    // As the form stores it: the current password checked
                    // again under the row's lock.
                    const service::ChangeResult r = service::changePassword(
                        rdm, code8, current.empty() ? *guardedFrom : current, password,
                        service::Actor::thisTerminal());
                    if (r == service::ChangeResult::Changed) {
                        current = password;
                    } else {
                        text = "change refused (" + std::to_string(static_cast<int>(r)) + ")";
                    }
                } else if (!timed) {
                    store::RecordSet op;
                    op.setData(Variant(service::operatorRecord(rdm, padded, {})));
                    current = op.asString(u"CDSENHOPER");
                }
                if (!guardedFrom) {
                    const double when = datetime::now();
                    service::storePassword(rdm, {code8, encoded, host::md5Hex(password), current,
                                                 when, datetime::now()});
                }
            } catch (const service::Failure& f) {
                // A dropped session is opened anew by the next call.
                text = f.text();
            }
            if (text.empty()) {
                ++changes;
                if (timed) current = encoded;
            } else {
                ++failures;
            }
            if (!timed) {
                std::printf("%s %s\n", text.empty() ? "OK" : "FAIL",
                            text.empty() ? password.c_str() : text.c_str());
                std::fflush(stdout);
                if (interval > 0) QThread::msleep(interval);
            }
        }
        if (timed) std::printf("changes %ld failures %ld\n", changes, failures);
        std::fflush(stdout);
        return failures == 0 ? 0 : 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "change_worker: %s\n", e.what());
        return 2;
    }
}
