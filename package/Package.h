#pragma once

// The module's C interface, its entries exported.
#include "package/ModuleExport.h"
#define CS_MODULE_API PKG_REV00015_EXPORT
#include <vector>

#include "controlesenha/Pkg_rev00015.h"
#include "store/Variant.h"

class QApplication;

namespace cs::package {

// The module's handle: the address its file is mapped at.
[[nodiscard]] const void* moduleHandle() noexcept;

// Installs the satellite translation found at load into the application,
// once one exists; nothing when there is none or it is installed already.
void installResources() noexcept;
// Takes it out of the application again; nothing when it is not in.
void uninstallResources() noexcept;

// The widget application the dialog runs in, on the calling thread: the
// host's own, or, when the process has none, one the module makes and keeps
// for later calls. Null, with the reason said in one line, when the host's
// application is not a widget application, runs on another thread, or no
// display is set.
[[nodiscard]] QApplication* dialogApplication() noexcept;
// Ends the application the module made, if any; called by Finalize on the
// application's thread (elsewhere it is kept, with a one-line warning).
void endOwnApplication() noexcept;

// Element 0 of the caller's parameter array as our variant (none when high
// is negative); a malformed one throws std::invalid_argument. The elements
// after it, which the entry ignores, are not read.
[[nodiscard]] std::vector<Variant> fromC(const CsVariant* params, std::int32_t high);
// Writes a Boolean into the caller's result; other variants are never
// handed back.
void toC(const Variant& v, CsVariant& out);

}  // namespace cs::package
