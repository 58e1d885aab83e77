// One terminal changing an operator's password again and again through the
// service, the way the dialog does: look the operator up, then store a new
// password with the replaced one going to the history.
//
//   change_worker CODE TAG --count N     N changes; one line per change:
//                                        "OK <password>" or "FAIL <text>"
//   change_worker CODE TAG --seconds S   changes for S seconds without the
//                                        lookup; prints "changes N failures F"
//
// The store and the site key come from the host configuration
// (CONTROLESENHA_STORE, CONTROLESENHA_CONFIG_DIR). The passwords are
// TAG-1, TAG-2, ...: test data, printed so the caller can check the store.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QStringList>
#include <cstdio>

#include "host/Consiste.h"
#include "host/Criptografa.h"
#include "service/Operations.h"
#include "store/Cp1252.h"
#include "store/DateTime.h"
#include "store/RecordSet.h"

using namespace cs;

namespace {

int usage() {
    std::fputs("usage: change_worker CODE TAG (--count N | --seconds S)\n", stderr);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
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
                if (!timed) {
                    store::RecordSet op;
                    op.setData(Variant(service::operatorRecord(rdm, padded, {})));
                    current = op.asString(u"CDSENHOPER");
                }
                const double when = datetime::now();
                service::storePassword(
                    rdm, {code8, encoded, host::md5Hex(password), current, when, datetime::now()});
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
