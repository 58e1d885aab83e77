#pragma once

// The module's C interface, its entries exported.
#include "package/ModuleExport.h"
#define CS_MODULE_API PKG_REV00015_EXPORT
#include <vector>

#include "controlesenha/Pkg_rev00015.h"
#include "store/Variant.h"

namespace cs::package {

// The module's handle: the address its file is mapped at.
[[nodiscard]] const void* moduleHandle() noexcept;

// Installs the satellite translation found at load into the application,
// once one exists; nothing when there is none or it is installed already.
void installResources() noexcept;
// Takes it out of the application again; nothing when it is not in.
void uninstallResources() noexcept;

// Element 0 of the caller's parameter array as our variant (none when high
// is negative); a malformed one throws std::invalid_argument. The elements
// after it, which the entry ignores, are not read.
[[nodiscard]] std::vector<Variant> fromC(const CsVariant* params, std::int32_t high);
// Writes a Boolean into the caller's result; other variants are never
// handed back.
void toC(const Variant& v, CsVariant& out);

}  // namespace cs::package
