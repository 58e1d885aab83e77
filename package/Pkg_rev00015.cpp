// The package unit: what happens when the module is loaded and unloaded, the
// package control entries, and the package information.
#include <dlfcn.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QStringList>
#include <QTranslator>
#include <iterator>
#include <typeinfo>

#include "dialog/Cli_rev00015.h"
#include "host/ModuleList.h"
#include "package/Package.h"
#include "service/Srv_rev00015.h"
#include "service/TrdmControleSenha.h"

namespace cs::package {
namespace {

// Module-wide state; all of it trivially destructible, so nothing of it is
// gone before the unload code below runs, whichever way the process ends.
const void* instanceHandle = nullptr;
QTranslator* satellite = nullptr;  // owned; null when the built-in texts serve
bool satelliteInstalled = false;
host::LibModule registration;
int initCount = 0;

void recordInstance() noexcept {
    Dl_info info{};
    if (dladdr(reinterpret_cast<const void*>(&recordInstance), &info) != 0) {
        instanceHandle = info.dli_fbase;
        registration.fileName = info.dli_fname;
    }
}

// The languages to look for, most specific first: "pt-BR" gives pt_BR, pt.
QStringList satelliteLanguages(const QLocale& locale) {
    QStringList out;
    for (QString lang : locale.uiLanguages()) {
        lang.replace(QLatin1Char('-'), QLatin1Char('_'));
        while (!lang.isEmpty() && lang != QLatin1String("C")) {
            if (!out.contains(lang)) out << lang;
            const qsizetype cut = lang.lastIndexOf(QLatin1Char('_'));
            if (cut < 0) break;
            lang.truncate(cut);
        }
    }
    return out;
}

// The translation of the module's texts for the language of the locale:
// "<module file>.<language>.qm" beside the module, else in the installed
// translations folder; none for Portuguese, which is built in.
QTranslator* loadSatellite(const QString& moduleFile, const QLocale& locale) {
    const QFileInfo module(moduleFile);
    const QDir beside = module.absoluteDir();
    const QStringList folders{
        beside.absolutePath(),
        QDir::cleanPath(beside.filePath(QStringLiteral(CONTROLESENHA_MODULE_TO_TRANSLATIONS)))};
    for (const QString& lang : satelliteLanguages(locale)) {
        for (const QString& folder : folders) {
            const QString path =
                QDir(folder).filePath(module.fileName() + QLatin1Char('.') + lang + u".qm");
            if (!QFileInfo::exists(path)) continue;
            auto* t = new QTranslator();
            if (t->load(path)) return t;
            delete t;
        }
    }
    return nullptr;
}

}  // namespace

void installResources() noexcept {
    if (satellite == nullptr || satelliteInstalled || QCoreApplication::instance() == nullptr) {
        return;
    }
    satelliteInstalled = QCoreApplication::installTranslator(satellite);
}

void uninstallResources() noexcept {
    if (!satelliteInstalled) return;
    if (QCoreApplication::instance() != nullptr) QCoreApplication::removeTranslator(satellite);
    satelliteInstalled = false;
}

// ---- the loader entry ----

// Load: the module's handle and file name, its satellite translation, and
// its place in the host library's list of loaded modules. Nothing else is
// created: the data module and the dialog come with the first dialog call.
__attribute__((constructor)) void moduleLoad() noexcept {
    recordInstance();
    try {
        if (registration.fileName != nullptr) {
            satellite = loadSatellite(QFile::decodeName(registration.fileName), QLocale());
        }
    } catch (...) {
        satellite = nullptr;  // the built-in texts serve
    }
    registration.instance = instanceHandle;
    registration.resource =
        satellite != nullptr ? static_cast<const void*>(satellite) : instanceHandle;
    host::RegisterModule(&registration);
    // A host that created its application before loading the module gets
    // the translation now; otherwise Initialize installs it.
    installResources();
}

// Unload reverses load.
__attribute__((destructor)) void moduleUnload() noexcept {
    recordInstance();
    host::UnregisterModule(&registration);
    if (satellite != nullptr) {
        if (satelliteInstalled && QCoreApplication::instance() != nullptr) {
            QCoreApplication::removeTranslator(satellite);
        }
        delete satellite;
        satellite = nullptr;
        satelliteInstalled = false;
    }
}

const void* moduleHandle() noexcept {
    return instanceHandle;
}

// ---- units ----

namespace {

// A unit's initialisation and finalisation, with the run-time's once-only
// bookkeeping: the work runs at the first initialisation and at the
// finalisation that balances it; a finalisation without one does nothing.
struct Unit {
    void (*initialization)() noexcept;
    void (*finalization)() noexcept;
    int count;
};

void initialize(Unit& u) noexcept {
    if (u.count++ == 0 && u.initialization != nullptr) u.initialization();
}

void finalize(Unit& u) noexcept {
    if (u.count == 0 || --u.count > 0) return;
    if (u.finalization != nullptr) u.finalization();
}

// Srv_rev00015: the data module comes with the first dialog call; the
// finalisation frees it and closes its store connection.
Unit srvUnit{nullptr, &service::unitFinalization, 0};
// Cli_rev00015: the form lives within a call.
Unit cliUnit{nullptr, nullptr, 0};
// Pkg_rev00015: the satellite translation goes into the application and
// comes out of it again.
Unit pkgUnit{&installResources, &uninstallResources, 0};

// The package's order: the required packages' units first (their
// libraries' loader ran them when the module was loaded), then the
// service, the dialog and this unit itself; finalisation in reverse.
Unit* const kUnits[] = {&srvUnit, &cliUnit, &pkgUnit};

const char* const kRequired[] = {"Pkg_Gpe00002", "_dll"};
// The package unit, the service, the C++ run-time's start-up object that
// every shared library carries, the dialog.
const char* const kContains[] = {"Pkg_rev00015", "Srv_rev00015", "crtbeginS", "Cli_rev00015"};
const CsPackageInfo kInfo{static_cast<std::int32_t>(std::size(kRequired)), kRequired,
                          static_cast<std::int32_t>(std::size(kContains)), kContains};

// The type information of the two exported classes. The form's comes with
// its virtual table; the data module has no virtual function, so its type
// information exists only where typeid names it, as here.
[[gnu::used]] const std::type_info* const kExportedTypes[] = {&typeid(service::TrdmControleSenha),
                                                              &typeid(dialog::TfrmAlterarSenha)};

}  // namespace

}  // namespace cs::package

// ---- package control entries ----

extern "C" {

PKG_REV00015_EXPORT void Initialize(void) {
    if (cs::package::initCount++ > 0) return;
    for (cs::package::Unit* u : cs::package::kUnits) cs::package::initialize(*u);
}

// The units' finalisation, then the end of the application the module made
// for a host that had none: like the run-time's own, it goes last.
PKG_REV00015_EXPORT void Finalize(void) {
    if (cs::package::initCount > 1) {
        --cs::package::initCount;
        return;
    }
    cs::package::initCount = 0;
    for (auto u = std::rbegin(cs::package::kUnits); u != std::rend(cs::package::kUnits); ++u) {
        cs::package::finalize(**u);
    }
    cs::package::endOwnApplication();
}

PKG_REV00015_EXPORT const CsPackageInfo* GetPackageInfoTable(void) {
    return &cs::package::kInfo;
}

// Each unit's initialisation and finalisation under its unit-qualified
// name, as the package's export table lists them.
PKG_REV00015_EXPORT void srvInitialization(void) __asm__("Srv_rev00015.Initialization");
PKG_REV00015_EXPORT void srvFinalization(void) __asm__("Srv_rev00015.Finalization");
PKG_REV00015_EXPORT void cliInitialization(void) __asm__("Cli_rev00015.Initialization");
PKG_REV00015_EXPORT void cliFinalization(void) __asm__("Cli_rev00015.Finalization");
PKG_REV00015_EXPORT void pkgInitialization(void) __asm__("Pkg_rev00015.Initialization");
PKG_REV00015_EXPORT void pkgFinalization(void) __asm__("Pkg_rev00015.Finalization");

void srvInitialization(void) {
    cs::package::initialize(cs::package::srvUnit);
}
void srvFinalization(void) {
    cs::package::finalize(cs::package::srvUnit);
}
void cliInitialization(void) {
    cs::package::initialize(cs::package::cliUnit);
}
void cliFinalization(void) {
    cs::package::finalize(cs::package::cliUnit);
}
void pkgInitialization(void) {
    cs::package::initialize(cs::package::pkgUnit);
}
void pkgFinalization(void) {
    cs::package::finalize(cs::package::pkgUnit);
}

}  // extern "C"
