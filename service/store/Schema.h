#pragma once

#include "Connection.h"

namespace cs::store {

// Creates the six tables and their keys and indexes when missing; running it
// again changes nothing. One transaction: a failure leaves no half schema.
void createSchema(Connection& connection);

// True when the store holds the password-control tables.
[[nodiscard]] bool hasSchema(Connection& connection);

}  // namespace cs::store
