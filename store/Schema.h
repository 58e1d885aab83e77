#pragma once

#include <QString>

#include "store/Connection.h"
#include "store/StoreExport.h"

namespace cs::store {

// Creates the six tables and their keys and indexes when missing; running it
// again changes nothing. One transaction: a failure leaves no half schema.
CS_STORE_EXPORT void createSchema(Connection& connection);

// True when the store holds the password-control tables.
[[nodiscard]] CS_STORE_EXPORT bool hasSchema(Connection& connection);

// The migration from an earlier schema: the scripts only add what is missing
// (tables, indexes, triggers), so on a current store it changes nothing.
// True when the store lacked a table of this schema.
CS_STORE_EXPORT bool migrateSchema(Connection& connection);
// True when the store lacks a table of this schema: `init` brings it up to date.
[[nodiscard]] CS_STORE_EXPORT bool needsMigration(Connection& connection);
// The statement that counts the password-control tables a store holds, and
// their number in a complete store.
[[nodiscard]] QString schemaProbe(Dialect dialect);
inline constexpr int kSchemaTables = 6;
// The application id in the header of the SQLite stores createSchema() made
// ("cspw"), which tells one of them from another program's database without
// reading its tables.
inline constexpr quint32 kSqliteApplicationId = 0x63737077;

}  // namespace cs::store
