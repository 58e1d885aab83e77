// The widget application the dialog runs in. A Qt host has its own; for a
// host that has none (a C program, Python through ctypes) the module makes
// one on the calling thread at the first dialog call, keeps it for later
// calls, and ends it at Finalize.
#include <errno.h>  // program_invocation_name

#include <QApplication>
#include <QThread>
#include <clocale>
#include <memory>
#include <string>

#include "package/Package.h"

namespace cs::package {
namespace {

// The application the module made, with the argument count and vector it
// holds references to; null while the module has made none. A plain
// pointer: a host that unloads the module without Finalize leaves the
// application behind rather than have it destroyed at exit, after Qt's
// own globals.
struct OwnApplication {
    int argc = 1;
    std::string name;
    char* argv[2] = {nullptr, nullptr};
    std::unique_ptr<QApplication> app;
};
OwnApplication* own = nullptr;

// Qt's X11 and Wayland platforms end the process when they find no
// display: the host must not go down with the dialog.
bool hasDisplay() {
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (!platform.isEmpty() && !platform.startsWith("xcb") && !platform.startsWith("wayland")) {
        return true;
    }
    return !qEnvironmentVariableIsEmpty("DISPLAY") ||
           !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

// The C library's locale stays as the host set it: Qt's application sets it
// from the environment, which would change how the host's own printf and
// strtod write and read numbers.
class KeepLocale {
public:
    KeepLocale() {
        if (const char* l = std::setlocale(LC_ALL, nullptr)) saved_ = l;
    }
    ~KeepLocale() {
        if (!saved_.empty()) std::setlocale(LC_ALL, saved_.c_str());
    }
    KeepLocale(const KeepLocale&) = delete;
    KeepLocale& operator=(const KeepLocale&) = delete;

private:
    std::string saved_;
};

QApplication* makeApplication() {
    auto made = std::make_unique<OwnApplication>();
    made->name = program_invocation_name != nullptr ? program_invocation_name : "Pkg_rev00015";
    made->argv[0] = made->name.data();
    {
        KeepLocale locale;
        made->app = std::make_unique<QApplication>(made->argc, made->argv);
    }
    // The host decides when the process ends, not its last window.
    made->app->setQuitOnLastWindowClosed(false);
    own = made.release();
    return own->app.get();
}

}  // namespace

QApplication* dialogApplication() noexcept {
    try {
        QCoreApplication* const core = QCoreApplication::instance();
        if (core == nullptr) {
            if (!hasDisplay()) {
                qWarning(
                    "CriaAlterarSenha: no display (DISPLAY and WAYLAND_DISPLAY are not set); "
                    "the dialog was not shown");
                return nullptr;
            }
            return makeApplication();
        }
        auto* const app = qobject_cast<QApplication*>(core);
        if (app == nullptr) {
            qWarning(
                "CriaAlterarSenha: the host's application is not a QApplication; the dialog "
                "was not shown");
            return nullptr;
        }
        if (QThread::currentThread() != app->thread()) {
            qWarning(
                "CriaAlterarSenha: called from another thread than the application's; the "
                "dialog was not shown");
            return nullptr;
        }
        return app;
    } catch (const std::exception& e) {
        qWarning("CriaAlterarSenha: no application could be made (%s); the dialog was not shown",
                 e.what());
    } catch (...) {
        qWarning("CriaAlterarSenha: no application could be made; the dialog was not shown");
    }
    return nullptr;
}

void endOwnApplication() noexcept {
    if (own == nullptr) return;
    if (QThread::currentThread() != own->app->thread()) {
        qWarning(
            "Finalize: called from another thread than the module's application's; the "
            "application is kept");
        return;
    }
    uninstallResources();
    delete own;
    own = nullptr;
}

}  // namespace cs::package
