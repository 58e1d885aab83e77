#include <dlfcn.h>

#include <QFileInfo>
#include <mutex>

#include "store/BackendDriver.h"
#include "store/Error.h"

namespace cs::store {

// Qt Sql (and Qt's ODBC driver under it) is loaded only by a process that
// opens an ODBC store: the module that holds that driver sits beside this
// library and is loaded on the first ODBC address, then kept.
std::unique_ptr<Session> openOdbcSessionThroughModule(const ConnectionString& address,
                                                      const OpenOptions& options) {
    static std::once_flag once;
    static OdbcModuleEntry entry = nullptr;
    static QString why;
    std::call_once(once, [] {
        Dl_info self{};
        if (dladdr(reinterpret_cast<const void*>(&openOdbcSessionThroughModule), &self) == 0 ||
            self.dli_fname == nullptr) {
            why = QStringLiteral("this library's folder is unknown");
            return;
        }
        const QString path = QFileInfo(QString::fromLocal8Bit(self.dli_fname)).absolutePath() +
                             QStringLiteral("/libcontrolesenha_store_odbc.so");
        void* module = dlopen(path.toLocal8Bit().constData(), RTLD_NOW | RTLD_LOCAL);
        if (module == nullptr) {
            const char* error = dlerror();
            why = error != nullptr ? QString::fromLocal8Bit(error) : path;
            return;
        }
        entry = reinterpret_cast<OdbcModuleEntry>(dlsym(module, kOdbcModuleEntry));
        if (entry == nullptr) why = path + QStringLiteral(" has no ODBC entry");
    });
    if (entry == nullptr) {
        throw Error(Error::Kind::Connection,
                    QStringLiteral("cannot connect to %1: the ODBC store module cannot be loaded "
                                   "(%2)")
                        .arg(address.redacted(), why));
    }
    return std::unique_ptr<Session>(entry(address, options));
}

}  // namespace cs::store
