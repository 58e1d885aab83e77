// The costed encoding beside libargon2 itself, and a whole confirmation of
// the form under Argon2id beside what its parts cost.
//
//   bench_argon2 [--store-dir DIR] [--rounds N] [--memory KiB] [--time N]
//
// 1. One Argon2id encoding through Criptografa::CriptoPlus (the salt from
//    the site key, the marker, base64url) against argon2id_hash_raw with the
//    same parameters and output length, called alternately. Goal: <= 1.05.
// 2. The form's confirmation on an SQLite store (the history read, the
//    current password checked, the verdict, the guarded change), under the
//    HMAC encoding and under Argon2id. Under Argon2id it makes four
//    encodings: the current password against the row, the new one against
//    the password in use (the history's HMAC rows cost no Argon2id), the new
//    encoding, and the current password again under the row's lock. The
//    figure is the Argon2id confirmation over (HMAC confirmation + 4
//    encodings).
#include <argon2.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <cstdio>
#include <stdexcept>
#include <string>

#include "bench/BigStore.h"
#include "bench/Measure.h"
#include "host/Criptografa.h"
#include "service/Encodings.h"
#include "service/Operations.h"
#include "service/PasswordState.h"
#include "store/Schema.h"

using namespace cs;
using namespace cs::bench;

namespace {

void report(const char* what, const std::vector<double>& us) {
    std::printf("%-58s p50 %9.2f ms  p90 %9.2f ms  (%zu)\n", what, median(us) / 1000,
                percentile(us, 0.9) / 1000, us.size());
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QString dir = QDir::tempPath() + QStringLiteral("/controlesenha-bench-argon2");
    int rounds = 15;
    host::Argon2Cost cost = host::kDefaultArgon2Cost;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--store-dir" && i + 1 < argc) {
            dir = QString::fromLocal8Bit(argv[++i]);
        } else if (a == "--rounds" && i + 1 < argc) {
            rounds = std::max(1, std::atoi(argv[++i]));
        } else if (a == "--memory" && i + 1 < argc) {
            cost.memoryKiB = static_cast<std::uint32_t>(std::atoi(argv[++i]));
        } else if (a == "--time" && i + 1 < argc) {
            cost.time = static_cast<std::uint32_t>(std::atoi(argv[++i]));
        } else {
            std::fprintf(stderr,
                         "usage: bench_argon2 [--store-dir DIR] [--rounds N] [--memory KiB] "
                         "[--time N]\n");
            return 2;
        }
    }
    try {
        std::printf("load %s; Argon2id m=%u KiB t=%u p=%u\n", loadAverage().c_str(), cost.memoryKiB,
                    cost.time, cost.parallelism);
        const auto key = siteKeyBytes();

        // ---- 1. one encoding ----
        host::Criptografa crypto(host::SiteKey::fromBytes(key));
        crypto.setSchemes({{1, cost}}, 1);
        const std::string salt(32, 's');
        std::array<unsigned char, 13> out{};
        const Samples enc = alternate(
            rounds, 1, [&](int n) { (void)crypto.CriptoPlus("Senha" + std::to_string(n)); },
            [&](int n) {
                const std::string p = "Senha" + std::to_string(n);
                if (argon2id_hash_raw(cost.time, cost.memoryKiB, cost.parallelism, p.data(),
                                      p.size(), salt.data(), salt.size(), out.data(),
                                      out.size()) != ARGON2_OK) {
                    throw std::runtime_error("argon2id_hash_raw failed");
                }
            });
        report("one encoding, ours (CriptoPlus)", enc.ours);
        report("one encoding, libargon2 (argon2id_hash_raw)", enc.raw);
        std::printf("ratio ours / libargon2 (p50): %.3f\n", median(enc.ours) / median(enc.raw));

        // ---- 2. a whole confirmation ----
        QDir(dir).removeRecursively();
        QDir().mkpath(dir + QStringLiteral("/config"));
        QFile keyFile(dir + QStringLiteral("/config/site.key"));
        if (!keyFile.open(QIODevice::WriteOnly)) throw std::runtime_error("cannot write site.key");
        keyFile.write(QByteArray(reinterpret_cast<const char*>(key.data()), key.size()).toHex());
        keyFile.close();
        keyFile.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        const QString path = dir + QStringLiteral("/argon2.db");
        buildBigStore(path, {4, 10}, host::Criptografa(host::SiteKey::fromBytes(key)));
        service::TrdmControleSenha rdm(host::HostSettings::at(dir + QStringLiteral("/config"), dir)
                                           .withStore(QStringLiteral("sqlite:") + path));
        rdm.adcControleSenha.setConnected(true);
        store::migrateSchema(rdm.adcControleSenha);
        service::recordFingerprint(rdm);
        const service::Actor actor = service::Actor::thisTerminal();

        // Operator k changes its password each round, as the form does.
        std::string current[2] = {"Atual-OP00001", "Atual-OP00002"};
        int changes = 0;
        const auto confirmation = [&](int who) {
            const std::string code = who == 0 ? "OP00001" : "OP00002";
            const std::string fresh = "Nova" + std::to_string(100000 + changes++) + "Ab";
            (void)service::passwordHistory(rdm, code);
            if (service::checkCurrentPassword(rdm, code, current[who], actor).result !=
                    service::CurrentPasswordCheck::Result::Right ||
                service::judgePassword(rdm, code, fresh).status !=
                    service::VerdictStatus::Accepted ||
                service::changePassword(rdm, code, current[who], fresh, actor) !=
                    service::ChangeResult::Changed) {
                throw std::runtime_error("a confirmation was refused");
            }
            current[who] = fresh;
        };
        // Each side its own operator, so each side's row stays under its
        // scheme. Every round times one encoding, a confirmation under HMAC
        // and one under Argon2id, so the three share the round's load.
        std::vector<double> encodings;
        std::vector<double> hmacSide;
        std::vector<double> argonSide;
        std::vector<double> ratios;
        (void)service::setEncoding(rdm, cost, actor);
        confirmation(1);  // OP00002's row now under Argon2id
        for (int r = 0; r < rounds; ++r) {
            auto start = Clock::now();
            (void)rdm.criptografa().CriptoPlus("Senha" + std::to_string(r));
            encodings.push_back(microsecondsSince(start));
            (void)service::setEncoding(rdm, std::nullopt, actor);
            start = Clock::now();
            confirmation(0);
            hmacSide.push_back(microsecondsSince(start));
            (void)service::setEncoding(rdm, cost, actor);
            start = Clock::now();
            confirmation(1);
            argonSide.push_back(microsecondsSince(start));
            ratios.push_back(argonSide.back() / (hmacSide.back() + 4 * encodings.back()));
        }
        report("one encoding, in the confirmations' rounds", encodings);
        report("confirmation under HMAC (today's store time)", hmacSide);
        report("confirmation under Argon2id", argonSide);
        std::printf(
            "confirmation under Argon2id / (HMAC confirmation + 4 encodings), per round: "
            "p50 %.3f, p10 %.3f, p90 %.3f\n",
            median(ratios), percentile(ratios, 0.1), percentile(ratios, 0.9));
        QDir(dir).removeRecursively();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_argon2: %s\n", e.what());
        return 1;
    }
    return 0;
}
