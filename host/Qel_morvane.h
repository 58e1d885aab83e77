#pragma once

#include <exception>
#include <string>

#include "host/DllExport.h"
#include "store/Connection.h"

// The host library's store-connection routines.
namespace cs::host {

// Opens the connection; false when it could not be opened.
CS_DLL_EXPORT bool TryConnect(store::Connection& connection) noexcept;

// Prepares a connection just opened, with the settings the store chooses for
// its server (store::applySessionSettings): on SQLite write-ahead logging, a
// busy time-out, foreign keys and full durability; on PostgreSQL an
// application name, ISO date-times, UTF-8, no notices and a statement
// time-out for queries.
CS_DLL_EXPORT void SetADODBSession(store::Connection& connection);

// The failure text for a caught exception: the driver's message and code and
// the statement that failed. Built only from the driver's text and names, so
// no bound value, and thus no password, can appear in it.
[[nodiscard]] CS_DLL_EXPORT std::string ADOExceptionMessage(const std::exception& error,
                                                            const store::Connection& connection,
                                                            const std::string& context);

}  // namespace cs::host
