// One terminal changing an operator's password again and again through the
// service, the way the dialog does: look the operator up, then store a new
// password with the replaced one going to the history.
//
//   change_worker CODE TAG --count N     N changes; one line per change:
//                                        "OK <password>" or "FAIL <text>"
//   change_worker CODE TAG --seconds S   changes for S seconds without the
//                                        lookup; prints "changes N failures F"
//   change_worker PREFIX TAG --whole S --pool N [--latencies FILE]
//                                        whole changes as the form makes them
//                                        (history, verdict, update, commit) for
//                                        S seconds, in turn on the operators
//                                        PREFIX00001 to PREFIX<N>; prints
//                                        "changes N failures F" and writes each
//                                        change's time in microseconds to FILE
//
// The store and the site key come from the host configuration
// (CONTROLESENHA_STORE, CONTROLESENHA_CONFIG_DIR). The passwords are
// TAG-1, TAG-2, ...: test data, printed so the caller can check the store.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QStringList>
#include <cstdio>
#include <vector>

#include "host/Consiste.h"
#include "host/Criptografa.h"
#include "service/Srv_rev00015.h"
#include "store/Cp1252.h"
#include "store/DateTime.h"
#include "store/RecordSet.h"

using namespace cs;

namespace {

int usage() {
    std::fputs(
        "usage: change_worker CODE TAG (--count N | --seconds S)\n"
        "       change_worker PREFIX TAG --whole S --pool N [--latencies FILE]\n",
        stderr);
    return 2;
}

// Whole changes on a pool of operators for `seconds`; the exit status as main's.
int wholeChanges(service::TrdmControleSenha& rdm, const QString& prefix, const std::string& tag,
                 double seconds, int pool, const QString& latencyFile) {
    const host::Criptografa& crypto = rdm.criptografa();
    std::vector<qint64> latencies;
    long failures = 0;
    QElapsedTimer clock;
    clock.start();
    for (long i = 1; clock.elapsed() < static_cast<qint64>(seconds * 1000); ++i) {
        const QString code =
            prefix + QStringLiteral("%1").arg((i - 1) % pool + 1, 5, 10, QLatin1Char('0'));
        const std::string operatorCode = cp1252::fromUnicode(code);
        // Passes the usual pictures, and no two are alike.
        const std::string password = "Senha" + tag + std::to_string(i);
        const qint64 start = clock.nsecsElapsed();
        const Variant history = service::getControlSenha(rdm, code);
        const Variant verdict = service::getControleSenha(rdm, operatorCode, password);
        bool ok =
            history.isPacket() && verdict.isArray() && verdict.asArray().at(0).asString() == "OK";
        if (ok) {
            const double when = datetime::now();
            const Variant r = service::setSenhaOperador(
                rdm, code, QString::fromLatin1(crypto.CriptoPlus(password)),
                QString::fromLatin1(host::md5Hex(password)), QStringLiteral("anterior"), when,
                datetime::now());
            ok = r.asString().empty();
        }
        if (ok) {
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

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() >= 4 && args[2] == QLatin1String("--whole")) {
        bool ok = false;
        const double seconds = args[3].toDouble(&ok);
        int pool = 0;
        QString latencyFile;
        for (qsizetype i = 4; ok && i + 1 < args.size(); i += 2) {
            if (args[i] == QLatin1String("--pool")) {
                pool = args[i + 1].toInt(&ok);
            } else if (args[i] == QLatin1String("--latencies")) {
                latencyFile = args[i + 1];
            } else {
                ok = false;
            }
        }
        if (!ok || args.size() % 2 != 0 || seconds <= 0 || pool <= 0) return usage();
        try {
            service::TrdmControleSenha rdm(host::HostSettings::fromEnvironment());
            rdm.adcControleSenha.setConnected(true);
            return wholeChanges(rdm, args[0], cp1252::fromUnicode(args[1]), seconds, pool,
                                latencyFile);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "change_worker: %s\n", e.what());
            return 2;
        }
    }
    if (args.size() != 4) return usage();
    const QString code = args[0];
    const std::string tag = cp1252::fromUnicode(args[1]);
    bool ok = false;
    const double amount = args[3].toDouble(&ok);
    const bool timed = args[2] == QLatin1String("--seconds");
    if (!ok || amount <= 0 || (!timed && args[2] != QLatin1String("--count"))) return usage();

    try {
        service::TrdmControleSenha rdm(host::HostSettings::fromEnvironment());
        rdm.adcControleSenha.setConnected(true);
        const host::Criptografa& crypto = rdm.criptografa();
        const QString padded = cp1252::toUnicode(host::Ajusta(cp1252::fromUnicode(code), 12));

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
            if (!timed) {
                store::RecordSet op;
                op.setData(service::getValOperador(rdm, padded, QString()));
                current = op.asString(u"CDSENHOPER");
            }
            const std::string password = tag + "-" + std::to_string(i);
            const std::string encoded = crypto.CriptoPlus(password);
            const double when = datetime::now();
            const Variant r =
                service::setSenhaOperador(rdm, code, QString::fromLatin1(encoded),
                                          QString::fromLatin1(host::md5Hex(password)),
                                          cp1252::toUnicode(current), when, datetime::now());
            const std::string& text = r.asString();
            if (text.empty()) {
                ++changes;
                if (timed) current = encoded;
            } else {
                ++failures;
            }
            if (!timed) {
                std::printf("%s %s\n", text.empty() ? "OK" : "FAIL",
                            text.empty() ? password.c_str() : text.c_str());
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
