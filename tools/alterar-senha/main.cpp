// The terminal's host program: loads the change-password module with
// dlopen and opens its dialog for one operator.
//   alterar-senha [--module PATH] [--lang L] CODE
// Exit status: 0 the password was changed, 1 it was not, 2 an error (the
// module could not be loaded or the dialog could not be shown).
#include <QApplication>
#include <QLocale>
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
};

int usage(const char* why) {
    if (why != nullptr) std::fprintf(stderr, "alterar-senha: %s\n", why);
    std::fprintf(stderr, "usage: alterar-senha [--module PATH] [--lang L] CODE\n");
    return 2;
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
        } else if (std::strcmp(a, "--help") == 0 || std::strcmp(a, "-h") == 0) {
            usage(nullptr);
            return 0;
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
    if (!hasDisplay()) {
        std::fprintf(stderr,
                     "alterar-senha: no display: DISPLAY is not set, and the change-password "
                     "form is a window (on a machine without a screen: xvfb-run -a "
                     "alterar-senha CODE)\n");
        return 2;
    }

    QApplication app(argc, argv);
    try {
        ModuleHost module(o.module);
        module.initialize();
        const std::optional<bool> changed =
            module.changePassword(std::string_view(code.constData(), code.size()));
        module.finalize();
        if (!changed) {
            std::printf("the form could not be shown\n");
            return 2;
        }
        std::printf(*changed ? "password changed\n" : "password not changed\n");
        return *changed ? 0 : 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "alterar-senha: %s\n", e.what());
        return 2;
    }
}
