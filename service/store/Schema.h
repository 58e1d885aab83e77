#pragma once

#include "Connection.h"
#include "cs_dll_export.h"

namespace cs::store {

// Creates the six tables and their keys and indexes when missing; running it
// again changes nothing. One transaction: a failure leaves no half schema.
CS_DLL_EXPORT void createSchema(Connection& connection);

// True when the store holds the password-control tables.
[[nodiscard]] CS_DLL_EXPORT bool hasSchema(Connection& connection);

}  // namespace cs::store
