// The checklist of the policy's rules, key by key: how long one key press in
// the new password takes until the checklist shows its rules again, with the
// policy of the big store (picture XXXXXXXX[M1][N1], a repetition depth of
// 10, 100 history rows per operator, so ten are compared for every new
// value). Measured twice: on the form's logic alone, and through the real
// form on the offscreen platform, from the key event to the checklist
// repainted, at the design's size and at each scale the screen may give it.
// Goal: under 1 ms per key at the 95th percentile, at every scale.
//
//   bench_checklist [--store-dir DIR] [--keys N]
//
// The store is built once in DIR (default: the temporary folder) and reused.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/BigStore.h"
#include "dialog/ChecklistWidget.h"
#include "dialog/Cli_rev00015.h"
#include "dialog/logic/AlterarSenhaLogic.h"
#include "dialog/logic/Services.h"
#include "dialog/logic/View.h"
#include "host/Mensagemqel.h"
#include "host/ui/ScreenScale.h"
#include "service/PasswordState.h"

using namespace cs;

namespace {

const char* const kOperator = "OP00005";
// Typed key by key, then taken back by backspaces: every key is a new value.
const std::string kPassword = "Valida9Senha";

class NoMessages final : public host::MessageSink {
public:
    void show(const QString& text, int, const QString&) override {
        throw std::runtime_error("unexpected message: " + text.toStdString());
    }
};

// The keys of one round: the password typed, then erased.
std::vector<char> round() {
    std::vector<char> keys(kPassword.begin(), kPassword.end());
    keys.insert(keys.end(), kPassword.size(), '\b');
    return keys;
}

// Times each key of `keys` rounds after one round of warm-up (which also
// makes the checklist read what it needs of the store, once).
std::vector<double> timeKeys(int keys, const std::function<void(char)>& press) {
    const std::vector<char> r = round();
    for (char c : r) press(c);
    std::vector<double> us;
    us.reserve(static_cast<std::size_t>(keys));
    for (int i = 0; i < keys; ++i) {
        const char c = r[static_cast<std::size_t>(i) % r.size()];
        const auto start = std::chrono::steady_clock::now();
        press(c);
        us.push_back(
            std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start)
                .count());
    }
    return us;
}

double percentile(std::vector<double> v, double p) {
    std::sort(v.begin(), v.end());
    const auto i = static_cast<std::size_t>(p * static_cast<double>(v.size() - 1) + 0.5);
    return v[std::min(i, v.size() - 1)];
}

void report(const char* what, const std::vector<double>& us) {
    const double p95 = percentile(us, 0.95);
    std::printf("%-46s keys %zu  p50 %7.1f us  p95 %7.1f us  p99 %7.1f us  max %7.1f us  %s\n",
                what, us.size(), percentile(us, 0.5), p95, percentile(us, 0.99),
                *std::max_element(us.begin(), us.end()),
                p95 < 1000 ? "(goal p95 < 1 ms: met)" : "(goal p95 < 1 ms: MISSED)");
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QString dir = QDir::tempPath() + QStringLiteral("/controlesenha-bench");
    int keys = 2400;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--store-dir" && i + 1 < argc) {
            dir = QString::fromLocal8Bit(argv[++i]);
        } else if (a == "--keys" && i + 1 < argc) {
            keys = std::max(1, std::atoi(argv[++i]));
        } else {
            std::fprintf(stderr, "usage: bench_checklist [--store-dir DIR] [--keys N]\n");
            return 2;
        }
    }

    try {
        QDir().mkpath(dir + QStringLiteral("/config"));
        const auto key = bench::siteKeyBytes();
        QFile keyFile(dir + QStringLiteral("/config/site.key"));
        if (!keyFile.open(QIODevice::WriteOnly)) throw std::runtime_error("cannot write site.key");
        keyFile.write(QByteArray(reinterpret_cast<const char*>(key.data()), key.size()).toHex());
        keyFile.close();
        keyFile.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        const host::Criptografa crypto(host::SiteKey::fromBytes(key));
        const QString path = dir + QStringLiteral("/checklist.db");
        bench::buildBigStore(path, {10, 100}, crypto);
        service::TrdmControleSenha rdm(host::HostSettings::at(dir + QStringLiteral("/config"), dir)
                                           .withStore(QStringLiteral("sqlite:") + path));
        rdm.adcControleSenha.setConnected(true);
        service::recordFingerprint(rdm);
        dialog::DataModuleServices services(rdm);
        NoMessages sink;
        const Variant params[] = {Variant(kOperator)};

        {
            // The logic alone, its platform operations kept in memory.
            dialog::MemoryView view;
            dialog::AlterarSenhaLogic form(
                view,
                {services, sink, {}, datetime::systemClock(), [](const dialog::KeyboardRequest&) {
                     return std::optional<QString>();
                 }});
            form.InicializaForm(params, 0, {});
            form.FormActivate();
            form.campoClick(dialog::Field::New);
            const std::vector<double> us = timeKeys(keys, [&](char c) { form.FormKeyPress(c); });
            if (view.checklist.size() != 5) throw std::runtime_error("the checklist is not shown");
            report("logic (key to checklist lines)", us);
        }
        // The real form: the key event, the logic, the checklist painted; at
        // the design's size and at each scale a screen may give it.
        for (const double scale : host::kScaleSteps) {
            dialog::FormDeps deps{services, &sink, {}, datetime::systemClock(), {}};
            deps.scale = scale;
            dialog::TfrmAlterarSenha form(std::move(deps));
            form.InicializaForm(params, 0);
            form.show();
            QApplication::processEvents();
            form.logic().campoClick(dialog::Field::New);
            QApplication::processEvents();
            auto* checklist = form.findChild<dialog::TChecklist*>(QStringLiteral("chkRegras"));
            const std::vector<double> us = timeKeys(keys, [&](char c) {
                QKeyEvent press(QEvent::KeyPress, c == '\b' ? Qt::Key_Backspace : Qt::Key_A,
                                Qt::NoModifier, c == '\b' ? QString() : QString(QLatin1Char(c)));
                QApplication::sendEvent(&form, &press);
                QApplication::processEvents();  // the repaint the key asked for
            });
            if (checklist == nullptr || !checklist->isVisible()) {
                throw std::runtime_error("the checklist is not shown");
            }
            char label[96];
            std::snprintf(label, sizeof label, "form at %.3gx (key event to checklist painted)",
                          scale);
            report(label, us);
        }
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_checklist: %s\n", e.what());
        return 2;
    }
}
