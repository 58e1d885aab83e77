// The terminal's host program: loads the change-password module with
// dlopen and opens its dialog for one operator.
//   alterar-senha [--module PATH] [--lang L] [--if-due] CODE
// Exit status: 0 the password was changed, 1 it was not, 2 an error (the
// module could not be loaded, the dialog could not be shown, the situation
// could not be read, no such operator). With --if-due the form opens only
// when the password is due for a change (expired, must-change, expiring);
// otherwise the state is printed: "valid", status 0; "blocked", status 3.
#include <QApplication>
#include <QLocale>
#include <QStringDecoder>
#include <QStringEncoder>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

#include "tools/alterar-senha/ModuleHost.h"

namespace {

struct Options {
    std::string module = CS_MODULE_FILE;
    std::optional<QString> lang;
    std::optional<QString> code;
    bool ifDue = false;
};

constexpr int kChanged = 0;
constexpr int kNotChanged = 1;
constexpr int kError = 2;
constexpr int kBlocked = 3;

constexpr const char* kUsage = "alterar-senha [--module PATH] [--lang L] [--if-due] CODE";

// A usage error is one line, the usage after the reason.
int usage(const char* why) {
    if (why == nullptr) {
        std::printf("usage: %s\n", kUsage);
        return kError;
    }
    std::fprintf(stderr, "alterar-senha: %s (usage: %s)\n", why, kUsage);
    return kError;
}

// An error line stays short whatever it echoes.
std::string oneShortLine(std::string text) {
    constexpr std::size_t kLongest = 200;
    for (char& c : text) {
        if (c == '\n' || c == '\r') c = ' ';
    }
    if (text.size() > kLongest) {
        text = text.substr(0, kLongest / 2) + " ... (cut) ... " +
               text.substr(text.size() - kLongest / 2);
    }
    return text;
}

// The module's texts are Windows-1252; the terminal's are the locale's.
std::string local(const std::string& cp1252Text) {
    QStringDecoder decode("windows-1252");
    return QString(decode(QByteArrayView(cp1252Text))).toLocal8Bit().toStdString();
}

// With --if-due: what the operator's situation asks for. Empty: open the form.
std::optional<int> notDue(const ModuleHost& module, const QByteArray& code, const QString& shown) {
    const ModuleHost::Situation s =
        module.passwordSituation(std::string_view(code.constData(), code.size()));
    switch (s.result) {
        case CS_SITUATION_OK:
            break;
        case CS_SITUATION_NO_OPERATOR:
            std::fprintf(stderr, "alterar-senha: there is no operator '%s'\n",
                         oneShortLine(shown.toLocal8Bit().toStdString()).c_str());
            return kError;
        default:
            std::fprintf(stderr, "alterar-senha: %s\n", oneShortLine(local(s.failure)).c_str());
            return kError;
    }
    switch (s.situation.state) {
        case CS_PS_VALID:
            std::printf("valid\n");
            return kChanged;
        case CS_PS_BLOCKED:
            std::printf("blocked\n");
            std::fprintf(stderr,
                         "alterar-senha: the password of operator '%s' is blocked; an "
                         "administrator must unblock or reset it\n",
                         shown.toLocal8Bit().constData());
            return kBlocked;
        case CS_PS_DISABLED:
            std::printf("disabled\n");
            std::fprintf(stderr,
                         "alterar-senha: operator '%s' is disabled; an administrator must "
                         "enable it\n",
                         shown.toLocal8Bit().constData());
            return kBlocked;
        default:
            return std::nullopt;  // expired, must change, expiring
    }
}

// Qt's X11 platform aborts without a display; say so plainly instead.
bool hasDisplay() {
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (!platform.isEmpty() && !platform.startsWith("xcb") && !platform.startsWith("wayland")) {
        return true;
    }
    return !qEnvironmentVariableIsEmpty("DISPLAY") ||
           !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        const char* a = argv[i];
        if (std::strcmp(a, "--module") == 0 && i + 1 < argc) {
            o.module = argv[++i];
        } else if (std::strcmp(a, "--lang") == 0 && i + 1 < argc) {
            o.lang = QString::fromLocal8Bit(argv[++i]);
        } else if (std::strcmp(a, "--if-due") == 0) {
            o.ifDue = true;
        } else if (std::strcmp(a, "--help") == 0 || std::strcmp(a, "-h") == 0) {
            usage(nullptr);
            return kChanged;
        } else if (a[0] == '-' && a[1] != '\0') {
            return usage("unknown option or missing value");
        } else if (o.code) {
            return usage("one operator code only");
        } else {
            o.code = QString::fromLocal8Bit(a);
        }
    }
    if (!o.code || o.code->isEmpty()) return usage("the operator code is missing");

    // The module reads the language from the locale when it is loaded.
    if (o.lang) {
        const QLocale locale(*o.lang);
        if (locale.language() == QLocale::C && *o.lang != QLatin1String("C")) {
            return usage("unknown language");
        }
        QLocale::setDefault(locale);
    }
    // Inside the module text is Windows-1252.
    QStringEncoder cp1252("windows-1252", QStringEncoder::Flag::Stateless);
    const QByteArray code = cp1252.encode(*o.code);
    if (cp1252.hasError() || !cp1252.isValid()) {
        return usage("the operator code has a character without a Windows-1252 form");
    }
    const char* const noDisplay =
        "alterar-senha: no display: DISPLAY is not set, and the change-password form is a "
        "window (on a machine without a screen: xvfb-run -a alterar-senha CODE)\n";
    if (!o.ifDue && !hasDisplay()) {
        std::fputs(noDisplay, stderr);
        return kError;
    }

    // Made only when the form is to be shown: --if-due answers without one.
    // It outlives the module, which finalises first.
    std::optional<QApplication> app;
    try {
        ModuleHost module(o.module);
        module.initialize();
        if (o.ifDue) {
            if (const std::optional<int> status = notDue(module, code, *o.code)) return *status;
            if (!hasDisplay()) {
                std::fputs(noDisplay, stderr);
                return kError;
            }
        }
        app.emplace(argc, argv);
        const std::optional<bool> changed =
            module.changePassword(std::string_view(code.constData(), code.size()));
        // Why the form was not shown, where the module can tell without a window.
        const bool noOperator =
            !changed &&
            module.passwordSituation(std::string_view(code.constData(), code.size())).result ==
                CS_SITUATION_NO_OPERATOR;
        module.finalize();
        if (!changed) {
            std::printf("the form could not be shown\n");
            if (noOperator) {
                std::fprintf(stderr, "alterar-senha: there is no operator '%s'\n",
                             oneShortLine(o.code->toLocal8Bit().toStdString()).c_str());
            }
            return kError;
        }
        std::printf(*changed ? "password changed\n" : "password not changed\n");
        return *changed ? kChanged : kNotChanged;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "alterar-senha: %s\n", oneShortLine(e.what()).c_str());
        return kError;
    }
}
